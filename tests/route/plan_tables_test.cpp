// The plan built from a design's tables: published element and curve tables,
// the chaining of stations, and every refusal with its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/number_text.h"
#include "route/alignment.h"

namespace cheheng::route {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;

// The remainder brings the difference into -180 to 180 before the sign is dropped, so 359.9999 and
// 0.0001 are 0.0002 apart, not 359.9998.
double angleGap(double a, double b) { // degrees, the shorter way round
    return std::abs(std::remainder(a - b, 360.0));
}

// Azimuth 0 runs along +x and 90 along +y. A negative distance steps backwards along the azimuth,
// which `oneCurve` uses to place BP behind the JD.
Point toward(Point from, double azimuthDeg, double distance) {
    return {from.x + distance * std::cos(azimuthDeg * kDeg), from.y + distance * std::sin(azimuthDeg * kDeg)};
}

// Warnings fail the test as well as errors, so this is for tables that must be quiet; tests that
// expect a warning look at the Built themselves. The reference points into `b`: a caller that
// passes a temporary has to copy the result in the same statement, as the tests here do.
template <class T> const T& built(const Built<T>& b) {
    EXPECT_TRUE(b.ok()) << (b.errors.empty() ? "" : b.errors.front().text);
    EXPECT_TRUE(b.warnings.empty()) << (b.warnings.empty() ? "" : b.warnings.front().text);
    return *b.value;
}

// --- the published element table -------------------------------------------

struct PublishedRow {
    double station, x, y, azimuth, length, r0, r1;
    int turn;
};
const PublishedRow kPublished[] = {
    {7000, 39351.594, 72418.7097, 257.8746719, 1552.052, kStraightRadius, kStraightRadius, 0},
    {8552.052, 39025.584, 70901.283, 257.8746719, 200, kStraightRadius, 1800, 1},
    {8752.052, 38987.2071, 70705.0275, 261.0577708, 1148.361, 1800, 1800, 1},
    {9900.413, 39170.3263, 69590.9925, 297.6112367, 200, 1800, kStraightRadius, 1},
};
constexpr double kEndStation = 10100.413, kEndX = 39269.5055, kEndY = 69417.3477, kEndAzimuth = 300.7943356;

ElementTable publishedTable(double firstLength = 1552.052) {
    ElementTable t;
    int line = 2;
    for (const PublishedRow& r : kPublished)
        t.rows.push_back(
            {StationValue{r.station, 0}, Point{r.x, r.y}, r.azimuth, r.length, r.r0, r.r1, r.turn, line++});
    t.rows[0].length = firstLength;
    return t;
}

// The table is checked twice: row by row, where a gap can only come from that row's own geometry,
// and as one chained route, where the errors of earlier rows would add up.
TEST(ElementTable, ThePublishedTableClosesRowByRowAndAtTheEnd) {
    const Alignment plan =
        built(Alignment::fromElements(publishedTable(), Stationing::make(7000, {}).value.value()));
    // Each row integrated from its own printed start reaches the next row's printed
    // start within the table's rounding: 0.4 mm and 1e-7°.
    for (std::size_t i = 0; i < std::size(kPublished); ++i) {
        const PublishedRow& r = kPublished[i];
        // A route of a single row starting at distance 0, so that the row's length is also the
        // distance of its end.
        ElementTable one;
        one.rows.push_back({StationValue{0, 0}, Point{r.x, r.y}, r.azimuth, r.length, r.r0, r.r1, r.turn, 0});
        const Alignment a = built(Alignment::fromElements(one, Stationing()));
        const PlanPoint end = a.at(r.length);
        // The last row has no successor to compare with, so the printed end of the route stands
        // in.
        const bool last = i + 1 == std::size(kPublished);
        const double x = last ? kEndX : kPublished[i + 1].x, y = last ? kEndY : kPublished[i + 1].y;
        const double azimuth = last ? kEndAzimuth : kPublished[i + 1].azimuth;
        EXPECT_LE(std::hypot(end.centre.x - x, end.centre.y - y), 0.0004) << "row " << i + 1;
        EXPECT_LE(angleGap(end.azimuth, azimuth), 1e-7) << "row " << i + 1;
    }
    // The route as a whole, chained: its end, and each printed start on the way.
    EXPECT_NEAR(plan.endDistance(), kEndStation, 1e-9);
    const PlanPoint end = plan.at(kEndStation);
    EXPECT_LE(std::hypot(end.centre.x - kEndX, end.centre.y - kEndY), 0.0004);
    EXPECT_LE(angleGap(end.azimuth, kEndAzimuth), 1e-7);
    for (const PublishedRow& r : kPublished) {
        const PlanPoint p = plan.at(r.station);
        EXPECT_LE(std::hypot(p.centre.x - r.x, p.centre.y - r.y), 0.0004) << r.station;
        EXPECT_LE(angleGap(p.azimuth, r.azimuth), 1e-7) << r.station;
    }
    // A boundary station belongs to the element that starts there.
    EXPECT_EQ(plan.elementAt(8552.052), 1u);
    // This is 0.01 mm before the boundary and still belongs to the first element.
    EXPECT_EQ(plan.elementAt(8552.05199), 0u);
    // No element starts at the end of the route, so its station falls to the last one.
    EXPECT_EQ(plan.elementAt(kEndStation), 3u);
    // At the join the arc's own curvature is given, exactly 1/1800, and positive because the curve
    // turns right.
    EXPECT_EQ(plan.at(8752.052).curvature, 1.0 / 1800);
    // The joins by the kinds they join; the route ends at the transition's end.
    std::string names;
    for (const KeyPoint& k : plan.keyPoints())
        names += k.name + " ";
    // Straight to transition gives ZH, transition to arc HY, arc to transition YH. The last
    // transition runs into the end of the route, so its end is named EP and no HZ appears.
    EXPECT_EQ(names, "BP ZH HY YH EP ");
}

TEST(ElementTable, TheMisprintedFirstLengthShowsAtTheNextRow) {
    // The source prints 2000 for the first length; the second row's own station and
    // start then disagree with the chained ones.
    const Built<Alignment> b =
        Alignment::fromElements(publishedTable(2000), Stationing::make(7000, {}).value.value());
    ASSERT_TRUE(b.ok());
    ASSERT_GE(b.warnings.size(), 2u);
    EXPECT_EQ(b.warnings[0].row, 1);
    EXPECT_EQ(b.warnings[0].line, 3);
    EXPECT_EQ(b.warnings[0].column, "起点桩号");
    // So far off, the row's own station is a typing error: the chained one is taken.
    EXPECT_EQ(b.warnings[0].text,
              "线元2 的起点桩号 K8+552.052 与推算的 K9+000.000 相差 447.948 m，按推算的桩号计算");
    EXPECT_EQ(b.warnings[1].row, 1);
    EXPECT_EQ(b.warnings[1].column, "Y");
    EXPECT_EQ(b.warnings[1].text.substr(0, std::string("线元2 的起点坐标与上一线元推算的终点").size()),
              "线元2 的起点坐标与上一线元推算的终点");
}

TEST(ElementTable, RepeatedStartsWithinTheirToleranceAreQuiet) {
    ElementTable t;
    t.rows.push_back(
        {StationValue{100, 0}, Point{1000, 2000}, 45.0, 100, kStraightRadius, kStraightRadius, 0, 2});
    t.rows.push_back(
        {StationValue{200.0009, 0}, toward({1000, 2000}, 45, 100.0009), 45 + 0.9 / 3600, 50, 0, 300, 1, 3});
    t.rows.push_back({std::nullopt, toward({1000, 2000}, 45, 100), 45 + 1.5 / 3600, 50, 300, 300, 1, 4});
    t.rows.push_back({StationValue{300.002, 0}, std::nullopt, std::nullopt, 50, 300, 99999999.999, 1, 5});
    const Built<Alignment> b = Alignment::fromElements(t, Stationing::make(100, {}).value.value());
    ASSERT_TRUE(b.ok());
    // Row 3 starts 50 m into the transition: its repeated start lies far off, and
    // its azimuth; row 4's station is 0.002 m beyond 300, 0.0011 m beyond the
    // 300.0009 chained from row 2's own station 200.0009.
    ASSERT_EQ(b.warnings.size(), 3u);
    EXPECT_EQ(b.warnings[0].row, 2);
    EXPECT_EQ(b.warnings[1].row, 2);
    EXPECT_EQ(b.warnings[1].column, "方位角");
    EXPECT_EQ(b.warnings[2].row, 3);
    EXPECT_EQ(b.warnings[2].text, "线元4 的起点桩号 K0+300.002 与推算的 K0+300.001 相差 0.001 m");
    // 0, ∞ and 99999999.999 are straight ends; the ovoid's curvature is signed.
    const Alignment& a = *b.value;
    EXPECT_EQ(a.elements()[1].kind(), ElementKind::Transition);
    EXPECT_EQ(a.elements()[2].kind(), ElementKind::Arc);
    EXPECT_EQ(a.elements()[3].endCurvature, 0.0);
}

TEST(ElementTable, MadeForCheckingTheElementsAreThoseOfTheWholeAlignment) {
    // The published table, one row off its chained start (warned), and a refused one.
    ElementTable off = publishedTable();
    off.rows[2].start = Point{off.rows[2].start->x + 0.05, off.rows[2].start->y};
    const Stationing s = Stationing::make(7000, {}).value.value();
    for (const ElementTable& t : {publishedTable(), off, publishedTable(-1)}) {
        const Built<Alignment> whole = Alignment::fromElements(t, s);
        const Built<Alignment> checking = Alignment::fromElements(t, s, AlignmentParts::Elements);
        const auto texts = [](const std::vector<Diagnostic>& ds) {
            std::vector<std::string> out;
            for (const Diagnostic& d : ds)
                out.push_back(std::to_string(d.row) + d.column + d.text);
            return out;
        };
        EXPECT_EQ(texts(checking.errors), texts(whole.errors));
        EXPECT_EQ(texts(checking.warnings), texts(whole.warnings));
        ASSERT_EQ(checking.ok(), whole.ok());
        if (!whole.ok()) continue;
        const Alignment& a = *whole.value;
        const Alignment& c = *checking.value;
        ASSERT_EQ(c.elements().size(), a.elements().size());
        EXPECT_FALSE(a.keyPoints().empty());
        EXPECT_TRUE(c.keyPoints().empty());
        for (std::size_t k = 0; k < a.elements().size(); ++k) {
            // Bit for bit: the checks of a reader stand on these.
            EXPECT_EQ(c.elements()[k].start, a.elements()[k].start);
            EXPECT_EQ(c.elements()[k].azimuth, a.elements()[k].azimuth);
            EXPECT_EQ(c.endOf(k).centre.x, a.endOf(k).centre.x);
            EXPECT_EQ(c.endOf(k).centre.y, a.endOf(k).centre.y);
            EXPECT_EQ(c.endOf(k).azimuth, a.endOf(k).azimuth);
            const double mid = a.elements()[k].start + a.elements()[k].length / 2;
            EXPECT_EQ(c.at(mid, 3.5).point.x, a.at(mid, 3.5).point.x);
            EXPECT_EQ(c.at(mid, 3.5).point.y, a.at(mid, 3.5).point.y);
        }
    }
}

// --- JD tables ---------------------------------------------------------------

// BP, one JD at `jd` reached along `azimuth`, EP: the legs `legIn` and `legOut`.
JdTable oneCurve(Point jd, double azimuth, double deflection, double radius, double ls1, double ls2,
                 double bpStation, double legIn = 1000, double legOut = 1000) {
    // BP lies `legIn` behind the JD, so the JD's distance is `bpStation` + `legIn`. A positive
    // deflection turns right. EP lies `legOut` along the outgoing leg, and both legs must be long
    // enough for the curve's tangents.
    JdTable t;
    t.rows.push_back({"BP", toward(jd, azimuth, -legIn), StationValue{bpStation, 0}, 0, 0, 0, 2});
    t.rows.push_back({"JD1", jd, std::nullopt, radius, ls1, ls2, 3});
    t.rows.push_back({"EP", toward(jd, azimuth + deflection, legOut), std::nullopt, 0, 0, 0, 4});
    return t;
}

// Gives the first key point of that name, so on a route with several curves it answers for the
// first curve that has one. If the name is missing, the failure is recorded and the first key
// point is returned, so that the test can run on. The reference points into `a`.
const KeyPoint& key(const Alignment& a, const std::string& name) {
    for (const KeyPoint& k : a.keyPoints())
        if (k.name == name) return k;
    ADD_FAILURE() << "no " << name;
    return a.keyPoints().front();
}

TEST(JdTable, ACircularCurveGivesThePublishedElementsAndStations) {
    // 右角 136°24′ measured, so α = 43°36′ right; R = 300; JD K5+119.99.
    const JdTable t = oneCurve({3000, 4000}, 60, 43.6, 300, 0, 0, 5119.99 - 500, 500, 500);
    // The stationing has to start at BP's own station; any other start is refused, as the refusal
    // cases below show.
    const Stationing s = Stationing::make(5119.99 - 500, {}).value.value();
    const Alignment a = built(Alignment::fromJdTable(t, s));
    ASSERT_EQ(a.curves().size(), 1u);
    const CurveElements& c = a.curves()[0];
    // The values are compared as text with two decimals, because that is how they were published.
    // T = 300·tan 21.8° = 119.99, L = 300·0.76096 = 228.29, and J = 2·119.99 − 228.29 = 11.69.
    EXPECT_EQ(formatFixed(c.t1, 2), "119.99");
    EXPECT_EQ(formatFixed(c.t2, 2), "119.99");
    EXPECT_EQ(formatFixed(c.length, 2), "228.29");
    EXPECT_EQ(formatFixed(c.external, 2), "23.11");
    EXPECT_EQ(formatFixed(c.correction, 2), "11.69");
    EXPECT_NEAR(c.deflection, 43.6, 1e-9);
    EXPECT_EQ(formatFixed(c.distance, 2), "5119.99");
    // ZY is the JD's station less T, 5119.99 − 119.99; QZ and YZ follow at L/2 and L from there.
    EXPECT_EQ(s.format(key(a, "ZY").distance, 2), "K5+000.00");
    EXPECT_EQ(s.format(key(a, "QZ").distance, 2), "K5+114.14");
    EXPECT_EQ(s.format(key(a, "YZ").distance, 2), "K5+228.29");
    std::string names;
    for (const KeyPoint& k : a.keyPoints())
        names += k.name + " ";
    EXPECT_EQ(names, "BP ZY QZ YZ EP ");
    // The QZ lies on the bisector, E from the JD.
    const KeyPoint& qz = key(a, "QZ");
    EXPECT_NEAR(std::hypot(qz.point.x - 3000, qz.point.y - 4000), c.external, 1e-9);
}

// Takes non-negative parts and returns seconds, not degrees: 77°47′44.8″ gives 280064.8, which the
// caller divides by 3600. A negative degree with positive minutes would come out wrong.
double dmsSeconds(int d, int m, double s) {
    return (d * 60 + m) * 60 + s;
}

// Feet work unchanged because the geometry holds for any unit of length as long as stations,
// coordinates, radius and transitions all share it.
TEST(JdTable, ASpiralArcSpiralInFeetGivesEveryPublishedValue) {
    // PI 23+96.20 (100 ft stations: 2396.20 ft), N 405083.92, E 964724.93,
    // Δ = 77°47′44.8″ right, Rc = 300.00, Ls = 200.00; units are feet throughout.
    const double delta = dmsSeconds(77, 47, 44.8) / 3600;
    const Point pi{405083.92, 964724.93};
    // The default leg of 1000 puts BP at 1396.20, so that the chain reaches the PI at 2396.20.
    const JdTable t = oneCurve(pi, 30, delta, 300, 200, 200, 2396.20 - 1000);
    const Stationing s = Stationing::make(2396.20 - 1000, {}).value.value();
    const Alignment a = built(Alignment::fromJdTable(t, s));
    const CurveElements& c = a.curves()[0];
    EXPECT_EQ(formatFixed(c.t1, 2), "346.15");                     // Ts
    EXPECT_EQ(formatFixed(c.t2, 2), "346.15");                     //
    EXPECT_EQ(formatFixed(c.external, 2), "92.58");                // Es
    // The whole length includes both transitions; taking them off leaves the arc, 300 · 39.5986°
    // in radians = 207.34.
    EXPECT_EQ(formatFixed(c.length - c.ls1 - c.ls2, 2), "207.34"); // Lc
    EXPECT_EQ(formatFixed(c.shift1, 2), "5.53");                   // p
    EXPECT_EQ(formatFixed(c.lengthening1, 2), "99.63");            // k
    EXPECT_EQ(formatFixed(c.distance, 2), "2396.20");
    // From the key points: the spiral's end in the frame of its start.
    const KeyPoint &ts = key(a, "ZH"), &sc = key(a, "HY"), &cs = key(a, "YH");
    // The offset from ZH to HY is turned by the tangent's azimuth at ZH: xc runs along that
    // tangent and yc square to it, to the right. This tests the integrated positions, not just the
    // curve elements.
    const double dx = sc.point.x - ts.point.x, dy = sc.point.y - ts.point.y;
    const double u = ts.azimuth * kDeg;
    const double xc = dx * std::cos(u) + dy * std::sin(u), yc = -dx * std::sin(u) + dy * std::cos(u);
    const double thetaS = (sc.azimuth - ts.azimuth) * kDeg;
    EXPECT_EQ(formatFixed(xc, 2), "197.79");                                       // Xc
    EXPECT_EQ(formatFixed(yc, 2), "22.05");                                        // Yc
    // The tangent at HY meets the one at ZH at xc − yc/tan θs from ZH; the remaining stretch back
    // to HY is yc/sin θs.
    EXPECT_EQ(formatFixed(xc - yc / std::tan(thetaS), 2), "134.12");               // long tangent
    EXPECT_EQ(formatFixed(yc / std::sin(thetaS), 2), "67.38");                     // short tangent
    EXPECT_EQ(formatFixed(std::hypot(xc, yc), 2), "199.01");                       // long chord
    // θs = Ls/(2R) = 200/600 rad = 19°05′54.9″. The 0.05″ is half the last printed digit.
    EXPECT_NEAR((sc.azimuth - ts.azimuth) * 3600, dmsSeconds(19, 5, 54.9), 0.05);  // θs
    EXPECT_NEAR((cs.azimuth - sc.azimuth) * 3600, dmsSeconds(39, 35, 54.9), 0.05); // Δc
    EXPECT_EQ(formatFixed(ts.distance, 2), "2050.05");                             // PI − Ts
}

// The series of the textbooks for the asymmetric curve, to compare with.
struct Series {
    double t1, t2;
};
// Takes the size of the deflection, without its sign, and fails for 0 or 180° because it divides
// by the sine.
Series seriesTangents(double r, double ls1, double ls2, double alphaDeg) {
    // p is the shift of the arc away from the tangent and q the lengthening of the tangent, each
    // cut after two terms. For R 500 and Ls 150, p = 1.875 − 0.0015 and q = 75 − 0.056. The
    // dropped terms grow with Ls/R, so sharp curves drift away from the exact values.
    auto p = [&](double ls) { return ls * ls / (24 * r) - std::pow(ls, 4) / (2688 * std::pow(r, 3)); };
    auto q = [&](double ls) { return ls / 2 - std::pow(ls, 3) / (240 * r * r); };
    const double a = alphaDeg * kDeg;
    const double p1 = p(ls1), p2 = p(ls2);
    // Unequal transitions give unequal shifts, which moves length from one tangent to the other:
    // the side with the larger shift gets the shorter correction. With equal transitions the last
    // term is zero.
    return {(r + p1) * std::tan(a / 2) + q(ls1) - (p1 - p2) / std::sin(a),
            (r + p2) * std::tan(a / 2) + q(ls2) + (p1 - p2) / std::sin(a)};
}

TEST(JdTable, AsymmetricTransitionsCloseOnTheOutgoingTangent) {
    struct Case {
        double deflection, radius, ls1, ls2;
        double seriesGap; // how far the textbook series may lie from the exact tangents
    };
    // In the last case each transition is R·α = 69.81 m long and turns half of it, Ls/(2R) = 50°,
    // so the two together use up the 100° and leave no arc.
    const Case cases[] = {
        {35, 500, 150, 80, 1e-4},                      // ordinary: the series agrees to 0.1 mm
        {-52.5, 800, 120, 200, 1e-4},                  // to the left
        {-120, 60, 70, 90, 1},                         // Ls/R > 1: the series is centimetres off
        {20, 250, 0, 90, 1e-4},                        // one side only
        {100, 40, 40 * 100 * kDeg, 40 * 100 * kDeg, 1} // the transitions take the whole deflection: no arc
    };
    for (const Case& k : cases) {
        const Point jd{2500000, 450000};
        const double az = 123.4;
        const JdTable t = oneCurve(jd, az, k.deflection, k.radius, k.ls1, k.ls2, 0);
        const Alignment a = built(Alignment::fromJdTable(t, Stationing()));
        const CurveElements& c = a.curves()[0];
        // The integrated curve ends on the outgoing tangent at T2 from the JD, heading
        // along it: the tangent lengths and the clothoid agree.
        const Element& lastCurve = a.elements()[a.elements().size() - 2];
        // The element before the last is the end of the curve, since the outgoing straight comes
        // last. Whether that is an arc or a transition makes no difference to the check.
        const PlanPoint hz = a.at(lastCurve.end());
        // This point comes from the JD and T2 alone, while `hz` comes from integrating the
        // elements from BP, so agreement ties the two computations together.
        const Point expected = toward(jd, az + k.deflection, c.t2);
        EXPECT_LT(std::hypot(hz.centre.x - expected.x, hz.centre.y - expected.y), 1e-8) << k.deflection;
        EXPECT_LT(angleGap(hz.azimuth, az + k.deflection), 1e-10) << k.deflection;
        // Element 0 is the incoming straight, so element 1 starts the curve, at ZH or, without a
        // first transition, at ZY.
        const PlanPoint zh = a.at(a.elements()[1].start);
        const Point start = toward(jd, az, -c.t1);
        EXPECT_LT(std::hypot(zh.centre.x - start.x, zh.centre.y - start.y), 1e-8);
        // L, J and QZ at the middle of the whole curve.
        const double turn = std::abs(k.deflection) * kDeg;
        // The transitions take (Ls1 + Ls2)/(2R) of the deflection and the arc the rest. In the
        // first case the arc is 305.433 − 115 = 190.433 m, and with 230 m of transitions L is
        // 420.433 m.
        EXPECT_NEAR(c.length, k.radius * (turn - (k.ls1 + k.ls2) / (2 * k.radius)) + k.ls1 + k.ls2, 1e-9);
        EXPECT_NEAR(c.correction, c.t1 + c.t2 - c.length, 1e-12);
        // A curve without a first transition has no ZH; it begins at ZY.
        EXPECT_NEAR(key(a, k.ls1 > 0 ? "ZH" : "ZY").distance + c.length / 2, key(a, "QZ").distance, 1e-9);
        const Series series = seriesTangents(k.radius, k.ls1, k.ls2, std::abs(k.deflection));
        EXPECT_LT(std::abs(series.t1 - c.t1), k.seriesGap);
        EXPECT_LT(std::abs(series.t2 - c.t2), k.seriesGap);
        if (k.seriesGap >= 1) {
            // A lower bound as well: on these sharp curves the tangents must differ from the
            // series by more than 5 mm in total, which they would not if they were computed from
            // that same series.
            EXPECT_GT(std::abs(series.t1 - c.t1) + std::abs(series.t2 - c.t2), 0.005);
        }
    }
}

TEST(JdTable, TwoTransitionsWithoutArcAreTakenAsATablePrintsThem) {
    // R 300, α 20°: transitions of R·α = 104.71976 m each take the whole deflection.
    // The table prints them 104.720 and the JDs to the millimetre, so that the
    // arc comes out 0.24 mm short of none: that is the table's rounding, not
    // transitions too long.
    const double alpha = 20 * kDeg;
    // Builds the table for a given transition length. EP is rounded to the millimetre as printed,
    // so the deflection found from the coordinates differs slightly from 20°.
    auto table = [&](double ls) {
        JdTable t;
        t.rows.push_back({"BP", {0, 0}, StationValue{0, 0}, 0, 0, 0, 2});
        t.rows.push_back({"JD1", {1000, 0}, std::nullopt, 300, ls, ls, 3});
        t.rows.push_back({"EP",
                          {std::round((1000 + 1000 * std::cos(alpha)) * 1000) / 1000,
                           std::round(1000 * std::sin(alpha) * 1000) / 1000},
                          std::nullopt,
                          0,
                          0,
                          0,
                          4});
        return t;
    };
    const Alignment a = built(Alignment::fromJdTable(table(104.720), Stationing()));
    const CurveElements& c = a.curves()[0];
    // With the arc short of none, the length is exactly the two printed transitions; the small
    // negative arc is not taken off.
    EXPECT_EQ(c.length, 2 * 104.720);
    // The textbook series agrees with the exact clothoid to 0.1 mm at Ls/R = 0.35.
    const Series series = seriesTangents(300, 104.720, 104.720, c.deflection);
    EXPECT_NEAR(c.t1, series.t1, 1e-4);
    EXPECT_NEAR(c.t2, series.t2, 1e-4);
    // Straight, transition, transition, straight; HY, QZ and YH at one station.
    ASSERT_EQ(a.elements().size(), 4u);
    EXPECT_EQ(a.elements()[1].kind(), ElementKind::Transition);
    EXPECT_EQ(a.elements()[2].kind(), ElementKind::Transition);
    // Without an arc the two ends coincide exactly, so plain equality is right here.
    EXPECT_EQ(key(a, "HY").distance, key(a, "YH").distance);
    EXPECT_EQ(key(a, "QZ").distance, key(a, "YH").distance);
    // The second transition ends within the millimetre on the outgoing tangent.
    const PlanPoint end = a.at(a.elements()[2].end() - 1e-9);
    // The computed deflection is used, not 20°, because the rounded EP fixes the outgoing tangent.
    const Point expected = toward({1000, 0}, c.deflection, c.t2);
    EXPECT_LT(std::hypot(end.centre.x - expected.x, end.centre.y - expected.y), 1e-3);
    // Beyond the millimetre (2.2 mm of arc too long) the transitions are too long.
    const Built<Alignment> refused = Alignment::fromJdTable(table(104.722), Stationing());
    // Here the arc is about 2.2 mm short of none, just past what rounding to the millimetre
    // explains, and the table is refused instead of adjusted.
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.errors.front().text.find("JD1 的缓和曲线过长"), std::string::npos);
}

TEST(JdTable, StationsChainAndATypedStationOffTheChainIsWarned) {
    // Four JDs, turning both ways, with and without transitions.
    JdTable t;
    t.rows.push_back({"BP", {1000, 1000}, StationValue{500, 0}, 0, 0, 0, 2});
    t.rows.push_back({"JD1", {1600, 1250}, std::nullopt, 400, 100, 100, 3});
    t.rows.push_back({"JD2", {2100, 1000}, std::nullopt, 600, 0, 0, 4});
    t.rows.push_back({"JD3", {2900, 1300}, std::nullopt, 350, 120, 80, 5});
    t.rows.push_back({"JD4", {3400, 1300}, std::nullopt, 0, 0, 0, 6}); // in line: no curve
    t.rows.push_back({"EP", {3900, 1300}, std::nullopt, 0, 0, 0, 7});
    const Alignment a = built(Alignment::fromJdTable(t, Stationing::make(500, {}).value.value()));
    ASSERT_EQ(a.curves().size(), 4u);
    // BP's station plus the first leg, 500 + 650 = 1150; nothing is taken off before the first
    // curve.
    double jd = 500 + std::hypot(600, 250);
    for (std::size_t i = 0; i < 4; ++i) {
        const CurveElements& c = a.curves()[i];
        EXPECT_NEAR(c.distance, jd, 1e-9) << c.name;
        // Curve i belongs to row i + 1, because BP is row 0, so row i + 2 is the next point; after
        // the last JD that is EP.
        const Point& next = t.rows[i + 2].point;
        // The route is shorter than the legs by J at each curve, so the next JD lies one leg
        // further on, less the correction of the curve just passed.
        jd += std::hypot(next.x - c.point.x, next.y - c.point.y) - c.correction;
    }
    EXPECT_NEAR(a.endDistance(), jd, 1e-9); // EP by the same chain
    // Deflections from the coordinates: left, right, left, none.
    const double legs[] = {std::atan2(250, 600), std::atan2(-250, 500), std::atan2(300, 800), 0, 0};
    // Each deflection is the outgoing azimuth less the incoming one, so a right turn is positive.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(a.curves()[i].deflection, (legs[i + 1] - legs[i]) / kDeg, 1e-9) << i;
    // A JD in line still has an entry among the curves, with radius 0, but adds no key points to
    // the list below.
    EXPECT_EQ(a.curves()[3].radius, 0.0);
    // The elements follow one another without a gap in distance, position or direction.
    for (std::size_t k = 1; k < a.elements().size(); ++k) {
        // Continuity is checked from both sides of each join: the previous element evaluated 1e-9
        // m before its end against the origin and azimuth stored for the next.
        const Element& e = a.elements()[k];
        EXPECT_DOUBLE_EQ(e.start, a.elements()[k - 1].end());
        const PlanPoint before = a.at(e.start - 1e-9);
        EXPECT_LT(std::hypot(before.centre.x - e.origin.x, before.centre.y - e.origin.y), 1e-8) << k;
        EXPECT_LT(angleGap(before.azimuth, e.azimuth), 1e-9) << k;
    }
    std::string names;
    for (const KeyPoint& k : a.keyPoints())
        names += k.name + (k.owner.empty() ? "" : "/" + k.owner) + " ";
    // JD3's first transition is longer than half its curve: its QZ lies on it.
    EXPECT_EQ(names, "BP ZH/JD1 HY/JD1 QZ/JD1 YH/JD1 HZ/JD1 ZY/JD2 QZ/JD2 YZ/JD2 ZH/JD3 QZ/JD3 HY/JD3 YH/JD3 "
                     "HZ/JD3 EP ");

    // JD3 given with the station it chains to, but X typed 2990 for 2900: the
    // station read off the sheet no longer agrees with the chain.
    JdTable typo = t;
    // The typed station is the chained one itself, so the table must stay quiet until the
    // coordinate is changed.
    typo.rows[3].station = StationValue{a.curves()[2].distance, 0};
    const Built<Alignment> right = Alignment::fromJdTable(typo, Stationing::make(500, {}).value.value());
    EXPECT_TRUE(right.ok());
    EXPECT_TRUE(right.warnings.empty());
    // Moving X by 90 m lengthens the leg into JD3 and changes the deflections, so the chained
    // station moves while the typed one stays. The route can still be built, which is why this is
    // a warning.
    typo.rows[3].point.x = 2990;
    const Built<Alignment> wrong = Alignment::fromJdTable(typo, Stationing::make(500, {}).value.value());
    ASSERT_TRUE(wrong.ok());
    ASSERT_EQ(wrong.warnings.size(), 1u);
    EXPECT_EQ(wrong.warnings[0].row, 3);
    EXPECT_EQ(wrong.warnings[0].line, 5);
    EXPECT_EQ(wrong.warnings[0].column, "桩号");
    EXPECT_TRUE(wrong.warnings[0].text.starts_with(
        "JD3 的桩号 " + a.stationing().format(a.curves()[2].distance) + " 与推算的 "))
        << wrong.warnings[0].text;
    EXPECT_NE(wrong.warnings[0].text.find("请核对交点坐标"), std::string::npos);
}

TEST(JdTable, GivenStationsAreReadThroughTheStationEquations) {
    // K0+500 = K0+480: a 长链 of 20 m before JD2, whose chained distance is 900 and
    // whose shown station is therefore K0+880 (in zone 2). K0+490 exists twice.
    JdTable t;
    t.rows.push_back({"BP", {0, 0}, StationValue{0, 0}, 0, 0, 0, 2});
    t.rows.push_back({"JD1", {400, 0}, StationValue{400, 0}, 0, 0, 0, 3}); // in line, no curve
    t.rows.push_back({"JD2", {900, 0}, StationValue{880, 0}, 0, 0, 0, 4});
    // The second number of a station names its zone, and 0 leaves it open. EP at distance 1200
    // lies after the equation and so reads 1200 − 20 = 1180 in zone 2.
    t.rows.push_back({"EP", {1200, 0}, StationValue{1180, 2}, 0, 0, 0, 5});
    const Stationing s = Stationing::make(0, EquationTable{{{500, 480, 9}}}).value.value();
    const Built<Alignment> right = Alignment::fromJdTable(t, s);
    ASSERT_TRUE(right.ok());
    EXPECT_TRUE(right.warnings.empty()) << right.warnings.front().text;
    // K1+180 exists in zone 2 alone, so it is written without a zone mark.
    EXPECT_EQ(right.value->stationing().format(right.value->endDistance()), "K1+180.000");
    // A value held by both zones is read in the zone nearer the chain.
    t.rows[2].point.x = 510;
    // K0+490 is distance 490 in zone 1 and 510 in zone 2. The chain puts JD2 at 510, so zone 2 is
    // chosen and there is no warning.
    t.rows[2].station = StationValue{490, 0};
    t.rows[3].station.reset();
    EXPECT_TRUE(Alignment::fromJdTable(t, s).warnings.empty());
    // Read in zone 2 this is distance 510.5, half a metre off the chain; read in zone 1 it would
    // be 19.5 m off. Both zones hold the value, so the message marks it with #2.
    t.rows[2].station = StationValue{490.5, 0};
    const Built<Alignment> off = Alignment::fromJdTable(t, s);
    ASSERT_EQ(off.warnings.size(), 1u);
    EXPECT_EQ(off.warnings[0].text,
              "JD2 的桩号 K0+490.500#2 与推算的 K0+490.000#2 相差 0.500 m：请核对交点坐标");
}

// --- refusals -----------------------------------------------------------------

struct Refusal {
    const char* what;
    JdTable table;
    // Counted from 0; -1 where the table as a whole is refused, as with too few rows.
    int row;
    // Empty where no single cell is to blame, for example when two curves overlap.
    const char* column;
    const char* message;
};

JdTable rows(std::vector<JdRow> r) {
    return JdTable{std::move(r)};
}

TEST(JdTable, RefusesWhatCannotBeARoadNamingTheRowAndWhy) {
    const std::optional<StationValue> k0 = StationValue{0, 0};
    const double nan = std::nan("");
    // The figures in the messages can be worked out by hand. Transitions of 200 m at R 100 turn
    // 200/(2·100) = 1 rad = 57°17′44.8″, more than the 30° there is. Two right angles at R 300
    // have tangents of 300 m each, 600 m on a leg of 200 m, so they overlap by 400 m. The point in
    // line is 0.0002 m off over 200 m, 1e-6 rad or 0.2″, still too little for a curve.
    const Refusal cases[] = {
        {"one row", rows({{"BP", {0, 0}, k0, 0, 0, 0, 2}}), -1, "", "交点表至少要有起点 BP 和终点 EP 两行"},
        {"BP without station",
         rows({{"BP", {0, 0}, std::nullopt, 0, 0, 0, 2}, {"EP", {100, 0}, std::nullopt, 0, 0, 0, 3}}), 0,
         "桩号", "BP 没有桩号：线路的里程从起点桩号算起"},
        {"BP off the stationing's start",
         rows({{"BP", {0, 0}, StationValue{10, 0}, 0, 0, 0, 2}, {"EP", {100, 0}, std::nullopt, 0, 0, 0, 3}}),
         0, "桩号", "BP 的桩号 K0+010.000 与断链表的起算桩号 K0+000.000 不一致"},
        {"a curve on BP",
         rows({{"BP", {0, 0}, k0, 100, 0, 0, 2}, {"EP", {100, 0}, std::nullopt, 0, 0, 0, 3}}), 0, "R",
         "BP 是线路的起点，不设曲线：R、Ls1、Ls2 应为空或 0"},
        {"X not a number",
         rows({{"BP", {0, 0}, k0, 0, 0, 0, 2},
               {"JD1", {nan, 0}, std::nullopt, 100, 0, 0, 3},
               {"EP", {100, 0}, std::nullopt, 0, 0, 0, 4}}),
         1, "X", "JD1 的 X 坐标不是数字"},
        {"negative R",
         rows({{"BP", {0, 0}, k0, 0, 0, 0, 2},
               {"JD1", {100, 0}, std::nullopt, -300, 0, 0, 3},
               {"EP", {100, 100}, std::nullopt, 0, 0, 0, 4}}),
         1, "R", "JD1 的 R 为负数（-300.000）"},
        {"Ls2 not a number",
         rows({{"BP", {0, 0}, k0, 0, 0, 0, 2},
               {"JD1", {100, 0}, std::nullopt, 30, 10, nan, 3},
               {"EP", {100, 100}, std::nullopt, 0, 0, 0, 4}}),
         1, "Ls2", "JD1 的 Ls2 不是数字"},
        {"two rows at one point",
         rows({{"BP", {0, 0}, k0, 0, 0, 0, 2},
               {"JD1", {100, 0}, std::nullopt, 30, 0, 0, 3},
               {"JD2", {100, 0}, std::nullopt, 30, 0, 0, 4},
               {"EP", {100, 100}, std::nullopt, 0, 0, 0, 5}}),
         2, "X", "JD2 与 JD1 的坐标相同，两点之间没有方向"},
        {"turns without a radius",
         rows({{"BP", {0, 0}, k0, 0, 0, 0, 2},
               {"JD1", {100, 0}, std::nullopt, 0, 0, 0, 3},
               {"EP", {200, 100}, std::nullopt, 0, 0, 0, 4}}),
         1, "R", "JD1 转角为 右45°00′00.0″，须给出曲线半径 R"},
        {"transitions without a radius",
         rows({{"BP", {0, 0}, k0, 0, 0, 0, 2},
               {"JD1", {100, 0}, std::nullopt, 0, 0, 20, 3},
               {"EP", {200, 100}, std::nullopt, 0, 0, 0, 4}}),
         1, "Ls2", "JD1 没有半径 R，却给出了缓和曲线长"},
        {"in line with a radius",
         rows({{"BP", {0, 0}, k0, 0, 0, 0, 2},
               {"JD1", {100, 0}, std::nullopt, 500, 0, 0, 3},
               {"EP", {300, 0.0002}, std::nullopt, 0, 0, 0, 4}}),
         1, "R", "JD1 与前后交点在一条直线上（转角 0°00′00.2″），不能设曲线（R=500.000）"},
        {"turning back",
         rows({{"BP", {0, 0}, k0, 0, 0, 0, 2},
               {"JD1", {100, 0}, std::nullopt, 50, 0, 0, 3},
               {"EP", {50, 0}, std::nullopt, 0, 0, 0, 4}}),
         1, "", "JD1 处线路折返（转角 180°），不能设曲线"},
        {"transitions too long",
         rows({{"BP", {0, 0}, k0, 0, 0, 0, 2},
               {"JD1", {1000, 0}, std::nullopt, 100, 100, 100, 3},
               {"EP",
                {1000 + 1000 * std::cos(30 * kDeg), 1000 * std::sin(30 * kDeg)},
                std::nullopt,
                0,
                0,
                0,
                4}}),
         1, "",
         "JD1 的缓和曲线过长：R=100.000 时 Ls1+Ls2=200.000 m 需要转角至少 57°17′44.8″，而转角只有 "
         "30°00′00.0″"},
        {"curves overlapping",
         rows({{"BP", {0, 0}, k0, 0, 0, 0, 2},
               {"JD1", {1000, 0}, std::nullopt, 300, 0, 0, 3},
               {"JD2", {1000, 200}, std::nullopt, 300, 0, 0, 4},
               {"EP", {2000, 200}, std::nullopt, 0, 0, 0, 5}}),
         2, "",
         "JD1 与 JD2 的曲线重叠 400.000 m：两交点相距 200.000 m，JD1 的 T2 与 JD2 的 T1 之和为 600.000 m"},
        {"a curve past BP",
         rows({{"BP", {0, 0}, k0, 0, 0, 0, 2},
               {"JD1", {100, 0}, std::nullopt, 300, 0, 0, 3},
               {"EP", {100, 1000}, std::nullopt, 0, 0, 0, 4}}),
         1, "", "JD1 的曲线越过 BP 200.000 m：两点相距 100.000 m，JD1 的 T1 为 300.000 m"},
        {"stations not rising",
         rows({{"BP", {0, 0}, k0, 0, 0, 0, 2},
               {"JD1", {100, 0}, StationValue{100, 0}, 30, 0, 0, 3},
               {"JD2", {100, 100}, StationValue{90, 0}, 30, 0, 0, 4},
               {"EP", {200, 100}, std::nullopt, 0, 0, 0, 5}}),
         2, "桩号", "JD2 的桩号 K0+090.000 不大于 JD1 的桩号 K0+100.000：桩号须递增"},
    };
    for (const Refusal& c : cases) {
        // A default stationing starts at K0+000, which is why a BP typed at K0+010 is refused.
        const Built<Alignment> b = Alignment::fromJdTable(c.table, Stationing());
        EXPECT_FALSE(b.ok()) << c.what;
        ASSERT_FALSE(b.errors.empty()) << c.what;
        // The first error is the one compared; others may follow it.
        const Diagnostic& d = b.errors.front();
        EXPECT_EQ(d.table, Table::Jd) << c.what;
        EXPECT_EQ(d.row, c.row) << c.what;
        // The line is the one stored in the offending row, or 0 when no row is named.
        EXPECT_EQ(d.line, c.row >= 0 ? c.table.rows[static_cast<std::size_t>(c.row)].line : 0) << c.what;
        EXPECT_EQ(d.column, c.column) << c.what;
        EXPECT_EQ(d.text, c.message) << c.what;
    }
}

// A design's elements each on their own points: row 2 starts 0.5 mm from where row
// 1 ends and 17″ to the right of its end tangent, on its own station 0.2 mm on;
// row 3 gives nothing of its own and is chained. Expected positions by the circle's
// own formula: centre R to the right of the start, the point at s turned s/R.
TEST(ElementTable, ARowWithItsOwnStartIsLaidOutFromItAndNothingOfTheRowBeforeIsCarried) {
    const double break17 = 17.0 / 3600, R = 500;
    const Point s2{100.0004, 0.0003};
    ElementTable t;
    t.rows.push_back({StationValue{0, 0}, Point{0, 0}, 0.0, 100, kStraightRadius, kStraightRadius, 0, 2});
    t.rows.push_back({StationValue{100.0002, 0}, s2, break17, 200, R, R, 1, 3});
    t.rows.push_back({std::nullopt, std::nullopt, std::nullopt, 50, kStraightRadius, kStraightRadius, 0, 4});
    const double theta0 = break17 * kDeg;
    const Point centre{s2.x - R * std::sin(theta0), s2.y + R * std::cos(theta0)};
    const auto onArc = [&](double s, double offset) {
        const double theta = theta0 + s / R;
        return Point{centre.x + (R - offset) * std::sin(theta), centre.y - (R - offset) * std::cos(theta)};
    };
    for (const bool reported : {false, true}) {
        SCOPED_TRACE(reported ? "joints reported by the source" : "a table kept by hand");
        t.jointsReported = reported;
        const Built<Alignment> b = Alignment::fromElements(t, Stationing());
        ASSERT_TRUE(b.ok());
        // By hand the 17″ shows (the 0.5 mm and 0.2 mm are within 1 mm); a design
        // file's joints are its reader's to report.
        ASSERT_EQ(b.warnings.size(), reported ? 0u : 1u);
        if (!reported) {
            EXPECT_EQ(b.warnings[0].column, "方位角");
        }
        const Alignment& a = *b.value;
        EXPECT_EQ(a.elements()[1].start, 100.0002);
        for (const double s : {0.0, 0.001, 73.25, 199.999, 200.0})
            for (const double offset : {-12.5, 0.0, 12.5}) {
                const PlanPoint p = a.at(100.0002 + s, offset);
                const Point want = onArc(s, offset);
                EXPECT_LT(std::hypot(p.point.x - want.x, p.point.y - want.y), 1e-9) << s << " " << offset;
            }
        // Row 3 is chained from the arc's end.
        const PlanPoint end = a.endOf(1), next = a.at(300.0002 + 20);
        const Point want = toward(end.centre, end.azimuth, 20);
        EXPECT_LT(std::hypot(next.centre.x - want.x, next.centre.y - want.y), 1e-9);
        // A station in the 0.2 mm between row 1's end and row 2's own start: row 1's end.
        EXPECT_EQ(a.at(100.0001).centre, a.endOf(0).centre);

        // A point 10 m out on the bisector of the break's outer wedge, where neither
        // element has a square through it, has the join as its foot.
        const double bisector = (a.endOf(0).azimuth + break17) / 2 * kDeg;
        const Point outside{s2.x + 10 * std::sin(bisector), s2.y - 10 * std::cos(bisector)};
        const Feet feet = a.locate(outside);
        ASSERT_EQ(feet.feet.size(), 1u);
        EXPECT_NEAR(feet.feet[0].distance, 100.0002, 1e-9);
        EXPECT_NEAR(feet.feet[0].offset, -10, 1e-9);
        // On the inner side a point has a foot on each element, and no third at the join.
        const Point inside{s2.x - 10 * std::sin(bisector), s2.y + 10 * std::cos(bisector)};
        const Feet both = a.locate(inside);
        ASSERT_EQ(both.feet.size(), 2u);
        const auto [first, second] = std::minmax(both.feet[0].distance, both.feet[1].distance);
        EXPECT_LT(first, 100.0001);
        EXPECT_GT(second, 100.0002);
    }
    // The boundaries of the warnings, each side: 2 mm of start point, 1″ of azimuth,
    // 1 mm of station.
    struct Boundary {
        double gap, arcSeconds, station;
        const char* column; // the column warned, empty for none
    };
    const Boundary boundaries[] = {{0.0019, 0, 0, ""},    {0.0021, 0, 0, "X"}, {0, 0.9, 0, ""},
                                   {0, 1.1, 0, "方位角"}, {0, 0, 0.0009, ""},  {0, 0, 0.0011, "起点桩号"}};
    for (const Boundary& c : boundaries) {
        ElementTable u = t;
        u.jointsReported = false;
        u.rows[1].start = Point{100 + c.gap, 0};
        u.rows[1].azimuth = c.arcSeconds / 3600;
        u.rows[1].station = StationValue{100 + c.station, 0};
        const Built<Alignment> b = Alignment::fromElements(u, Stationing());
        ASSERT_TRUE(b.ok());
        EXPECT_EQ(b.warnings.size(), *c.column ? 1u : 0u) << c.gap << " " << c.arcSeconds << " " << c.station;
        if (*c.column && !b.warnings.empty()) {
            EXPECT_EQ(b.warnings[0].column, c.column);
        }
    }
}

TEST(ElementTable, RefusesWhatCannotBeAnElementNamingTheRowAndWhy) {
    struct Case {
        const char* what;
        std::vector<ElementRow> rows;
        int row;
        const char* column;
        const char* message;
    };
    // These are the fields a valid first row needs. The cases leave one out or spoil one, so that
    // the refusal has a single cause.
    const std::optional<StationValue> k0 = StationValue{0, 0};
    const std::optional<Point> origin = Point{0, 0};
    const std::optional<double> north = 0.0;
    const double inf = kStraightRadius, nan = std::nan("");
    // A radius carries no sign because the side is given by the turn, so -300 is refused even with
    // a turn of 1. The winding case makes 1000/(2π·0.3) = 530.5 rounds. A repeated start station
    // must be greater than the one before, so an equal station is refused too, although a station
    // that merely differs from the chain would only be warned about.
    const Case cases[] = {
        {"empty", {}, -1, "", "线元表是空的"},
        {"no station",
         {{std::nullopt, origin, north, 10, inf, inf, 0, 2}},
         0,
         "起点桩号",
         "线元1 没有起点桩号：线路的里程从起点桩号算起"},
        {"no point", {{k0, std::nullopt, north, 10, inf, inf, 0, 2}}, 0, "X", "线元1 没有起点坐标"},
        {"no azimuth", {{k0, origin, std::nullopt, 10, inf, inf, 0, 2}}, 0, "方位角", "线元1 没有起点方位角"},
        {"zero length",
         {{k0, origin, north, 10, inf, inf, 0, 2},
          {std::nullopt, std::nullopt, std::nullopt, 0, inf, inf, 0, 3}},
         1,
         "长度",
         "线元2 的长度 0.000 不是正数"},
        {"negative length",
         {{k0, origin, north, -5, inf, inf, 0, 2}},
         0,
         "长度",
         "线元1 的长度 -5.000 不是正数"},
        {"length not a number",
         {{k0, origin, north, nan, inf, inf, 0, 2}},
         0,
         "长度",
         "线元1 的长度不是数字"},
        {"negative radius",
         {{k0, origin, north, 10, -300, -300, 1, 2}},
         0,
         "起点半径",
         "线元1 的起点半径为负数（-300.000）：转向请写在转向列"},
        {"radius not a number",
         {{k0, origin, north, 10, 300, nan, 1, 2}},
         0,
         "终点半径",
         "线元1 的终点半径不是数字"},
        {"curve without a turn",
         {{k0, origin, north, 10, inf, 300, 0, 2}},
         0,
         "转向",
         "线元1 是曲线，须给出转向（左 -1，右 1）"},
        {"turn of 2",
         {{k0, origin, north, 10, 300, 300, 2, 2}},
         0,
         "转向",
         "线元1 的转向 2 不是 -1（左）或 1（右）"},
        {"winding round",
         {{k0, origin, north, 1000, 0.3, 0.3, 1, 2}},
         0,
         "长度",
         "线元1 以半径 0.300 m 走 1000.000 m，转过 530.5 圈，不是道路线形：请核对长度和半径"},
        {"station not rising",
         {{k0, origin, north, 10, inf, inf, 0, 2},
          {StationValue{0, 0}, std::nullopt, std::nullopt, 10, inf, inf, 0, 3}},
         1,
         "起点桩号",
         "线元2 的起点桩号 K0+000.000 不大于上一线元的起点桩号 K0+000.000：桩号须递增"},
        {"station before the start",
         {{k0, origin, north, 10, inf, inf, 0, 2},
          {StationValue{-1, 0}, std::nullopt, std::nullopt, 10, inf, inf, 0, 3}},
         1,
         "起点桩号",
         "线元2 的起点桩号 K0-001.000 在线路起点 K0+000.000 之前：桩号须递增"},
        {"station not a number",
         {{k0, origin, north, 10, inf, inf, 0, 2},
          {StationValue{nan, 0}, std::nullopt, std::nullopt, 10, inf, inf, 0, 3}},
         1,
         "起点桩号",
         "线元2 的起点桩号不是数字"},
    };
    for (const Case& c : cases) {
        const Built<Alignment> b = Alignment::fromElements(ElementTable{c.rows}, Stationing());
        EXPECT_FALSE(b.ok()) << c.what;
        ASSERT_FALSE(b.errors.empty()) << c.what;
        const Diagnostic& d = b.errors.front();
        // The diagnostic has to name the element table, since the JD table reports through the
        // same type.
        EXPECT_EQ(d.table, Table::Elements) << c.what;
        EXPECT_EQ(d.row, c.row) << c.what;
        EXPECT_EQ(d.line, c.row >= 0 ? c.rows[static_cast<std::size_t>(c.row)].line : 0) << c.what;
        EXPECT_EQ(d.column, c.column) << c.what;
        EXPECT_EQ(d.text, c.message) << c.what;
    }
}

} // namespace
} // namespace cheheng::route
