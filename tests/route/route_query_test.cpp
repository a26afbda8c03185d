#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "route/route.h"

namespace cheheng::route {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;

// The published circular curve: 右角 136°24′, so α = 43°36′ to the right, R = 300,
// JD K5+119.99. BP lies 1000 m south of the JD, heading north; EP 1000 m beyond it
// on the azimuth 43°36′. By hand: T = 300·tan 21°48′ = 119.9914, L = 300·α =
// 228.2891, E = 300(sec 21°48′ − 1) = 23.1067, J = 2T − L = 11.6938; ZY = 5119.99 − T
// = 4999.9986, QZ = ZY + L/2 = 5114.1431, YZ = ZY + L = 5228.2876; published
// T 119.99, L 228.29, E 23.11, J 11.69, ZY K5+000.00, QZ K5+114.14, YZ K5+228.29.
const double kAlpha = 43.6 * kDeg;
const double kR = 300;
const double kT = kR * std::tan(kAlpha / 2);
const double kL = kR * kAlpha;
const double kZy = 5119.99 - kT;

JdTable circularCurve() {
    JdTable t;
    t.rows.push_back({"BP", {0, 0}, StationValue{4119.99, 0}, 0, 0, 0, 2});
    t.rows.push_back({"JD1", {1000, 0}, StationValue{5119.99, 0}, kR, 0, 0, 3});
    t.rows.push_back(
        {"EP", {1000 + 1000 * std::cos(kAlpha), 1000 * std::sin(kAlpha)}, std::nullopt, 0, 0, 0, 4});
    return t;
}

// The curve by its circle: the centre lies R east of ZY (the curve turns right from
// north), and a point at arc length s from ZY, offset d to the right (towards the
// centre), is at centre + (R − d)·(sin φ, −cos φ) with φ = s / R, heading φ.
Point onCircle(double station, double offset) {
    const Point centre{1000 - kT, kR};
    const double phi = (station - kZy) / kR;
    return {centre.x + (kR - offset) * std::sin(phi), centre.y - (kR - offset) * std::cos(phi)};
}

// A crest from +1 % into −1 % at K5+100 (elevation 106), R 10000: T = 100, E = 0.5,
// the curve over [K5+000, K5+200]; the profile covers K4+500 to K5+600 only.
ProfileTable crest() {
    return {{{{4500, 0}, 100, 0, VerticalCurveKind::Parabola, 2},
             {{5100, 0}, 106, 10000, VerticalCurveKind::Parabola, 3},
             {{5600, 0}, 101, 0, VerticalCurveKind::Parabola, 4}}};
}

// Normal crown 2 % up to K5+000, superelevation of the right-hand curve reached at
// K5+050: the left side rises 3 %, the right side falls 3 %.
SectionTable sections() {
    SectionTable t;
    for (auto [station, lc, rc] : {std::tuple{4500.0, 2.0, 2.0}, {5000.0, 2.0, 2.0}, {5050.0, -3.0, 3.0}}) {
        SectionRow r;
        r.station = {station, 0};
        r.leftWidth = r.rightWidth = 7.5;
        r.leftCrossfall = lc;
        r.rightCrossfall = rc;
        t.rows.push_back(r);
    }
    return t;
}

Route built(RouteTables tables) {
    Built<Route> b = Route::build(tables);
    EXPECT_TRUE(b.errors.empty()) << (b.errors.empty() ? "" : b.errors.front().text);
    return std::move(*b.value);
}

Route wholeRoad() {
    RouteTables t;
    t.plan = circularCurve();
    t.profile = crest();
    t.sections = sections();
    return built(t);
}

TEST(RouteQueries, ThePublishedCircularCurve) {
    const Route r = wholeRoad();
    ASSERT_EQ(r.plan().curves().size(), 1u);
    const CurveElements& c = r.plan().curves()[0];
    // Published to the centimetre.
    EXPECT_NEAR(c.t1, 119.99, 0.005);
    EXPECT_NEAR(c.length, 228.29, 0.005);
    EXPECT_NEAR(c.external, 23.11, 0.005);
    EXPECT_NEAR(c.correction, 11.69, 0.005);
    EXPECT_NEAR(c.deflection, 43.6, 1e-9);
    struct Key {
        const char* name;
        double published;
    };
    const Key keys[] = {{"ZY", 5000.00}, {"QZ", 5114.14}, {"YZ", 5228.29}};
    for (const Key& k : keys) {
        bool found = false;
        for (const KeyPoint& p : r.plan().keyPoints()) {
            if (p.name != k.name) continue;
            found = true;
            EXPECT_NEAR(p.distance, k.published, 0.005) << k.name;
        }
        EXPECT_TRUE(found) << k.name;
    }
}

TEST(RouteQueries, ForwardGivesPointTangentRadiusAndElevations) {
    const Route r = wholeRoad();
    // K5+100, 5 m right: on the arc. Elevations by hand: the centre line at the
    // PVI is 106 − E = 105.5; the section there is superelevated, the right side
    // falling 3 %: 105.5 − 0.03·5 = 105.35; 5 m left: 105.5 + 0.15 = 105.65.
    const RoutePoint p = r.at(StationValue{5100, 0}, 5);
    const Point expected = onCircle(5100, 5);
    EXPECT_NEAR(p.plan.point.x, expected.x, 1e-6);
    EXPECT_NEAR(p.plan.point.y, expected.y, 1e-6);
    EXPECT_NEAR(p.plan.azimuth, (5100 - kZy) / kR / kDeg, 1e-7);
    EXPECT_NEAR(p.plan.curvature, 1 / kR, 1e-12);
    EXPECT_EQ(r.plan().elements()[p.plan.element].kind(), ElementKind::Arc);
    ASSERT_TRUE(p.centreElevation);
    EXPECT_NEAR(*p.centreElevation, 105.5, 1e-9);
    ASSERT_TRUE(p.elevation);
    EXPECT_NEAR(*p.elevation, 105.35, 1e-9);
    EXPECT_NEAR(*r.at(5100, -5).elevation, 105.65, 1e-9);
    // K5+150 on the centre line: 106 + 0.01·50 − 150²/20000 = 105.375.
    EXPECT_NEAR(*r.at(5150).elevation, 105.375, 1e-9);
    // On the straight, K4+600: 101 on the centre line; the normal crown 2 % at 7.5 m.
    const RoutePoint s = r.at(4600, 7.5);
    EXPECT_NEAR(s.plan.point.x, 480.01, 1e-9);
    EXPECT_NEAR(s.plan.point.y, 7.5, 1e-9);
    EXPECT_NEAR(s.plan.azimuth, 0, 1e-12);
    EXPECT_NEAR(*s.elevation, 101 - 0.15, 1e-9);
    // Beyond the edge of the formation there is no design elevation.
    EXPECT_FALSE(r.at(4600, 8).elevation);
    EXPECT_TRUE(r.at(4600, 8).centreElevation);
}

TEST(RouteQueries, ASkewedOffsetTakesTheElevationOfItsOwnFoot) {
    const Route r = wholeRoad();
    // From K4+600 on the straight, 8 m along a line 60° clockwise from the forward
    // tangent: the point lies square to K4+604 (8·cos 60°), 6.928 m (8·sin 60°)
    // right, where the design is 100 + 0.01·104 − 0.02·6.928 = 100.90144; taken
    // square at K4+600 it would be 101 − 0.02·8 = 100.84.
    const RoutePoint p = r.at(4600, 8, 60);
    EXPECT_NEAR(p.plan.point.x, 480.01 + 4, 1e-9);
    EXPECT_NEAR(p.plan.point.y, 8 * std::sin(60 * kDeg), 1e-9);
    ASSERT_TRUE(p.elevation);
    EXPECT_NEAR(*p.elevation, 100 + 0.01 * 104 - 0.02 * 8 * std::sin(60 * kDeg), 1e-9);
    EXPECT_NEAR(*p.centreElevation, 101, 1e-9);
}

TEST(RouteQueries, ElevationsAreMissingWhereProfileOrSectionsDoNotReach) {
    const Route r = wholeRoad();
    const RoutePoint before = r.at(4200, 3); // the profile starts at K4+500
    EXPECT_FALSE(before.centreElevation);
    EXPECT_FALSE(before.elevation);
    const RoutePoint after = r.at(5700); // the profile ends at K5+600
    EXPECT_FALSE(after.centreElevation);
    EXPECT_FALSE(after.elevation);

    // A profile without sections gives the centre line only.
    RouteTables t;
    t.plan = circularCurve();
    t.profile = crest();
    const Route noSections = built(t);
    EXPECT_NEAR(*noSections.at(4600).elevation, 101, 1e-9);
    EXPECT_FALSE(noSections.at(4600, 2).elevation);
    EXPECT_NEAR(*noSections.at(4600, 2).centreElevation, 101, 1e-9);
}

TEST(RouteQueries, AStationOutsideTheRouteIsAnErrorNeverAnExtrapolation) {
    const Route r = wholeRoad();
    const double end = r.plan().endDistance();
    EXPECT_NEAR(end, kZy + kL + 1000 - kT, 1e-6); // EP: YZ + the last leg less T
    EXPECT_NO_THROW(r.at(4119.99));
    EXPECT_NO_THROW(r.at(end));
    try {
        r.at(StationValue{7000, 0});
        ADD_FAILURE() << "no refusal";
    } catch (const OutOfRoute& e) {
        EXPECT_EQ(std::string(e.what()), "桩号 K7+000.000 在线路范围 K4+119.990～" + r.format(end) + " 之外");
    }
    EXPECT_THROW(r.at(4119.98), OutOfRoute);
    EXPECT_THROW(r.at(StationValue{4000, 0}), OutOfRoute);
}

TEST(RouteQueries, InverseGivesStationOffsetDesignElevationAndDifference) {
    const Route r = wholeRoad();
    const Location l = r.locate(onCircle(5100, 5), 105.40);
    ASSERT_FALSE(l.feet.empty());
    EXPECT_FALSE(l.outside);
    const Located& f = l.feet.front();
    EXPECT_NEAR(f.foot.distance, 5100, 1e-6);
    EXPECT_NEAR(f.station.value, 5100, 1e-6);
    EXPECT_EQ(f.station.zone, 0);
    EXPECT_NEAR(f.foot.offset, 5, 1e-6);
    ASSERT_TRUE(f.designElevation);
    EXPECT_NEAR(*f.designElevation, 105.35, 1e-6);
    ASSERT_TRUE(f.difference);
    EXPECT_NEAR(*f.difference, 0.05, 1e-6);
    // Without a measured elevation there is no difference; off the formation no design.
    EXPECT_FALSE(r.locate(onCircle(5100, 5)).feet.front().difference);
    EXPECT_FALSE(r.locate(onCircle(5100, -20), 100).feet.front().designElevation);
}

TEST(RouteQueries, APointBeyondTheEndsIsOutsideWithTheNearestEnd) {
    const Route r = wholeRoad();
    const Location before = r.locate({-50, 3});
    EXPECT_TRUE(before.feet.empty());
    ASSERT_TRUE(before.outside);
    EXPECT_TRUE(before.outside->beforeStart);
    EXPECT_NEAR(before.outside->distance, 4119.99, 1e-9);
    EXPECT_NEAR(before.outside->beyond, 50, 1e-6);
    EXPECT_NEAR(before.outside->offset, 3, 1e-6);
}

// A hairpin: north from BP (0, 0) towards JD1 (1000, 0), back to EP (0, 60): the
// deflection is 180° − β, β = atan(60/1000), to the right, and at R 25 the curve's
// tangents are T = 25·tan(α/2) = 834.1 m, so the arc turns round near x = 166 and
// both straights pass x = 100. The point (100, 20) lies 20 m right of the first
// straight (foot at distance 100) and (54 − 20)·cos β = 33.94 m right of the second
// (which passes y = 54 at x = 100); that foot lies YZ + (its projection from JD1 − T)
// along the route. The arc's square through the point meets it too, but only beyond
// the arc's centre, where the point is farthest from the arc: no foot. Every foot,
// the nearest first.
TEST(RouteQueries, AHairpinGivesEveryFootNearestFirst) {
    JdTable t;
    t.rows.push_back({"BP", {0, 0}, StationValue{0, 0}, 0, 0, 0, 2});
    t.rows.push_back({"JD1", {1000, 0}, std::nullopt, 25, 0, 0, 3});
    t.rows.push_back({"EP", {0, 60}, std::nullopt, 0, 0, 0, 4});
    RouteTables tables;
    tables.plan = t;
    const Route r = built(tables);
    const double beta = std::atan2(60, 1000); // the second leg's angle to south
    const double alpha = kPi - beta;
    const double tangent = 25 * std::tan(alpha / 2);
    const double zy = 1000 - tangent;
    const double yz = zy + 25 * alpha;
    // The second straight runs from JD1 towards EP; its unit vector and the point's
    // along and across parts on it.
    const double ux = -std::cos(beta), uy = std::sin(beta);
    const double along = (100 - 1000) * ux + (20 - 0) * uy; // from JD1
    const double across = -((100 - 1000) * uy - (20 - 0) * ux);
    const Location l = r.locate({100, 20});
    ASSERT_EQ(l.feet.size(), 2u);
    EXPECT_NEAR(l.feet[0].foot.distance, 100, 1e-6);
    EXPECT_NEAR(l.feet[0].foot.offset, 20, 1e-6);
    EXPECT_NEAR(l.feet[1].foot.distance, yz + along - tangent, 1e-6);
    EXPECT_NEAR(l.feet[1].foot.offset, across, 1e-6);
    EXPECT_NEAR(across, (54 - 20) * std::cos(beta), 1e-9); // the same, by the gap at x = 100
}

// The same road with a 长链 K4+800 = K4+700 on the first straight: stations from
// K4+700 to K4+800 exist twice, and the internal distance runs on.
Route withLongChain(ProfileTable profile = {}) {
    RouteTables t;
    t.plan = circularCurve();
    t.equations.rows.push_back({4800, 4700, 2});
    t.profile = profile;
    return built(t);
}

TEST(RouteQueries, StationEquationsPassThroughEveryQuery) {
    const Route r = withLongChain();
    // Typed without its zone, a repeated station is refused with both readings.
    try {
        r.at(StationValue{4750, 0});
        ADD_FAILURE() << "no refusal";
    } catch (const OutOfRoute& e) {
        EXPECT_STREQ(e.what(), "K4+750.000 有两处：K4+750.000（第1段）、K4+750.000#2（第2段），请写明所在段");
    }
    // Zone 1: the internal distance is the station; zone 2: 100 m further on.
    EXPECT_NEAR(r.at(StationValue{4750, 1}).plan.point.x, 4750 - 4119.99, 1e-9);
    const RoutePoint second = r.at(StationValue{4750, 2}, -2);
    EXPECT_NEAR(second.distance, 4850, 1e-9);
    EXPECT_NEAR(second.plan.point.x, 4850 - 4119.99, 1e-9);
    EXPECT_NEAR(second.plan.point.y, -2, 1e-9);
    EXPECT_EQ(second.station, (StationValue{4750, 2}));
    EXPECT_EQ(r.format(second.distance), "K4+750.000#2");
    // The inverse gives the zone only where it is not the first.
    const Location l2 = r.locate({4850 - 4119.99, 3});
    EXPECT_NEAR(l2.feet.front().station.value, 4750, 1e-9);
    EXPECT_EQ(l2.feet.front().station.zone, 2);
    const Location l1 = r.locate({4750 - 4119.99, 3});
    EXPECT_NEAR(l1.feet.front().station.value, 4750, 1e-9);
    EXPECT_EQ(l1.feet.front().station.zone, 0);
    // The curve lies 100 m of stations lower than without the equation: ZY shows
    // K4+900.00, on internal distance K5+000.00.
    for (const KeyPoint& k : r.plan().keyPoints())
        if (k.name == "ZY") {
            EXPECT_NEAR(r.stationing().toStation(k.distance).value, 4900, 0.005);
            EXPECT_NEAR(k.distance, 5000, 0.005);
        }
    // The curve's station on the far side: typed as shown, found on the arc.
    const RoutePoint arc = r.at(StationValue{5000, 0}, 5);
    const Point expected = onCircle(5100, 5);
    EXPECT_NEAR(arc.plan.point.x, expected.x, 1e-6);
    EXPECT_NEAR(arc.plan.point.y, expected.y, 1e-6);
}

TEST(RouteQueries, ProfileStationsAreShownStationsToo) {
    // PVIs at K4+700#2 (internal 4800) and K4+900 (internal 5000): 2 m over 200 m;
    // at K4+750#2, 50 m on: 100.5.
    const Route r = withLongChain({{{{4700, 2}, 100, 0, VerticalCurveKind::Parabola, 2},
                                    {{4900, 0}, 102, 0, VerticalCurveKind::Parabola, 3}}});
    EXPECT_NEAR(*r.at(StationValue{4750, 2}).centreElevation, 100.5, 1e-9);
    EXPECT_FALSE(r.at(StationValue{4750, 1}).centreElevation); // zone 1 lies before the profile
    // Across the equation a grade runs over the ground: K4+750 to K4+750#2 is 100 m,
    // K4+700#2 lies 50 m on.
    const Route across = withLongChain({{{{4750, 1}, 100, 0, VerticalCurveKind::Parabola, 2},
                                         {{4750, 2}, 101, 0, VerticalCurveKind::Parabola, 3}}});
    EXPECT_NEAR(*across.at(StationValue{4700, 2}).centreElevation, 100.5, 1e-9);
}

TEST(RouteQueries, EveryPartsDiagnosticsComeTogether) {
    RouteTables t;
    JdTable plan = circularCurve();
    plan.rows[1].radius = -300;
    t.plan = plan;
    t.profile = {{{{4500, 0}, 100, 0, VerticalCurveKind::Parabola, 2},
                  {{4750, 0}, 101, 0, VerticalCurveKind::Parabola, 3},
                  {{4400, 0}, 102, 0, VerticalCurveKind::Parabola, 4}}};
    t.sections = sections();
    t.sections.rows[1].leftWidth = -1;
    t.equations.rows.push_back({4800, 4700, 7});
    const Built<Route> b = Route::build(t);
    EXPECT_FALSE(b.ok());
    std::vector<Table> tables;
    for (const Diagnostic& d : b.errors)
        tables.push_back(d.table);
    // The plan's radius; the profile's K4+750 (twice on the road) and its
    // decreasing K4+400; the section's negative width.
    EXPECT_NE(std::find(tables.begin(), tables.end(), Table::Jd), tables.end());
    EXPECT_EQ(std::count(tables.begin(), tables.end(), Table::Profile), 2);
    EXPECT_EQ(std::count(tables.begin(), tables.end(), Table::Sections), 1);
    std::vector<std::string> profileTexts;
    for (const Diagnostic& d : b.errors)
        if (d.table == Table::Profile) profileTexts.push_back(std::to_string(d.line) + " " + d.text);
    EXPECT_EQ(profileTexts,
              (std::vector<std::string>{
                  "3 变坡点1：K4+750.000 有两处：K4+750.000（第1段）、K4+750.000#2（第2段），请写明所在段",
                  "4 终点的桩号 K4+400.000 不大于起点的桩号 K4+500.000：变坡点桩号须逐行增大"}));
}

} // namespace
} // namespace cheheng::route
