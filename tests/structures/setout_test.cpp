#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "core/number_text.h"
#include "structures/setout.h"

namespace cheheng::structures {
namespace {

using route::Point;
using route::StationValue;

constexpr double kPi = 3.14159265358979323846;
const double r2 = std::sqrt(2.0);
const double r3 = std::sqrt(3.0);

route::Route built(route::RouteTables t) {
    route::Built<route::Route> b = route::Route::build(t);
    EXPECT_TRUE(b.errors.empty()) << (b.errors.empty() ? "" : b.errors.front().text);
    return std::move(*b.value);
}

// A straight from BP (1000, 2000) at K0+000 on the azimuth 30°, 1000 m long, with a
// grade of 2 % from 100.000 at K0+000 and a crown falling 2 % over 12 m each side:
// the design elevation at station s and offset o is 100 + 0.02·s − 0.02·|o|.
route::Route straight() {
    route::RouteTables t;
    route::JdTable jd;
    jd.rows.push_back({"BP", {1000, 2000}, StationValue{0, 0}, 0, 0, 0, 2});
    jd.rows.push_back({"EP", {1000 + 500 * r3, 2500}, std::nullopt, 0, 0, 0, 3});
    t.plan = jd;
    t.profile.rows = {{{0, 0}, 100, 0, route::VerticalCurveKind::Parabola, 2},
                      {{1000, 0}, 120, 0, route::VerticalCurveKind::Parabola, 3}};
    route::SectionRow s;
    s.station = {0, 0};
    s.leftWidth = s.rightWidth = 12;
    s.leftCrossfall = s.rightCrossfall = 2;
    t.sections.rows = {s};
    return built(t);
}

// BP (0, 0) at K0+000 heading north, JD1 (1000, 0) turning 90° right on R 500 (no
// transitions), EP (1000, 1000): T = 500·tan 45° = 500, so ZY is K0+500 at (500, 0)
// and the centre C is (500, 500). At the angle φ turned from ZY the centre line is
// at C + 500·(sin φ, −cos φ), station 500 + 500·φ, tangent azimuth φ; the right
// normal points at C. No profile.
route::Route curve() {
    route::RouteTables t;
    route::JdTable jd;
    jd.rows.push_back({"BP", {0, 0}, StationValue{0, 0}, 0, 0, 0, 2});
    jd.rows.push_back({"JD1", {1000, 0}, std::nullopt, 500, 0, 0, 3});
    jd.rows.push_back({"EP", {1000, 1000}, std::nullopt, 0, 0, 0, 4});
    t.plan = jd;
    return built(t);
}

// A point on the right-hand circle of curve() against the centre-line point at φ:
// d1 along the normal towards C, d2 along the tangent. From C the point lies at
// −(R − d1)·n + d2·t, so its foot is at the angle φ + atan(d2 / (R − d1)) and its
// offset (right, towards C, positive) is R − √((R − d1)² + d2²).
struct CircleFoot {
    double station, offset;
};
CircleFoot onCircle(double phi, double d1, double d2) {
    const double R = 500;
    return {500 + R * (phi + std::atan(d2 / (R - d1))), R - std::hypot(R - d1, d2)};
}

Part cap(double length, double width, FramePoint centre = {}) {
    Part p;
    p.kind = PartKind::Cap;
    p.shape = Rectangle{length, width, centre};
    return p;
}

Part piles(int rows, int columns, double rowSpacing, double columnSpacing) {
    Part p;
    p.kind = PartKind::Piles;
    p.shape = PileGrid{rows, columns, rowSpacing, columnSpacing, {}};
    return p;
}

Structure pier(std::string name, double station, double skew, Layout layout, std::vector<Part> parts) {
    Structure s;
    s.name = std::move(name);
    s.station = {station, 0};
    s.skew = skew;
    s.layout = layout;
    s.parts = std::move(parts);
    return s;
}

const SetoutPoint& named(const StructureSetout& s, const std::string& name) {
    for (const SetoutPoint& p : s.points)
        if (p.name == name) return p;
    ADD_FAILURE() << "no point " << name;
    static const SetoutPoint none;
    return none;
}

struct Expected {
    const char* name;
    Point point;
    double station, offset;
};

void expectPoints(const StructureSetout& s, const std::vector<Expected>& expected) {
    ASSERT_TRUE(s.error.empty()) << s.error;
    for (const Expected& e : expected) {
        const SetoutPoint& p = named(s, e.name);
        EXPECT_NEAR(p.point.x, e.point.x, 1e-9) << e.name;
        EXPECT_NEAR(p.point.y, e.point.y, 1e-9) << e.name;
        ASSERT_TRUE(p.station && p.offset && p.roundTrip) << e.name;
        EXPECT_NEAR(p.station->value, e.station, 1e-8) << e.name;
        EXPECT_NEAR(*p.offset, e.offset, 1e-8) << e.name;
        EXPECT_LT(*p.roundTrip, 1e-9) << e.name;
    }
}

// P1 at K0+200 on the straight: the axis point X′ = 1000 + 200·cos 30° =
// 1000 + 100√3, Y′ = 2000 + 200·sin 30° = 2100; α = 30°.
const Point kP1{1000 + 100 * r3, 2100};

TEST(StructureSetout, APierSquareToAStraight) {
    // β = 90, so α + β = 120°: cos = −1/2, sin = √3/2, and both forms give
    //   X = X′ + d2·√3/2 − d1/2,  Y = Y′ + d2/2 + d1·√3/2.
    // The frame is the route's own: station 200 + d2, offset d1. A cap 10 × 4 and a
    // footing 12 × 6 at its bottom 98.200; the cap has no elevation and takes the
    // road's: 100 + 0.02·(200 + d2) − 0.02·|d1|.
    Part footing = cap(12, 6);
    footing.kind = PartKind::Footing;
    footing.bottom = 98.2;
    for (Layout layout : {Layout::Square, Layout::Skewed}) {
        const route::Route r = straight();
        const Structure s = pier("P1", 200, 90, layout, {cap(10, 4), footing});
        const StructureSetout out = setOut(r, s);
        const auto at = [](double d1, double d2) {
            return Point{kP1.x + d2 * r3 / 2 - d1 / 2, kP1.y + d2 / 2 + d1 * r3 / 2};
        };
        expectPoints(out, {{"P1", kP1, 200, 0},
                           {"P1-承台-1", at(-5, -2), 198, -5},
                           {"P1-承台-2", at(5, -2), 198, 5},
                           {"P1-承台-3", at(5, 2), 202, 5},
                           {"P1-承台-4", at(-5, 2), 202, -5},
                           {"P1-基础-1", at(-6, -3), 197, -6},
                           {"P1-基础-3", at(6, 3), 203, 6}});
        for (auto [name, h] : {std::pair{"P1-承台-1", 100 + 0.02 * 198 - 0.02 * 5},
                               std::pair{"P1-承台-3", 100 + 0.02 * 202 - 0.02 * 5}, std::pair{"P1", 104.0}}) {
            EXPECT_EQ(named(out, name).source, ElevationSource::Design) << name;
            EXPECT_NEAR(named(out, name).elevation.value_or(0), h, 1e-9) << name;
        }
        EXPECT_EQ(named(out, "P1-基础-2").source, ElevationSource::Bottom);
        EXPECT_EQ(named(out, "P1-基础-2").elevation, 98.2);
        ASSERT_EQ(out.caps.size(), 2u);
        EXPECT_LT(out.caps[0].closure, 1e-9);
        EXPECT_LT(out.caps[0].largestSideError, 1e-9);
    }
}

TEST(StructureSetout, AtSixtyDegreesTheTwoConventionsGiveDifferentPoints) {
    // β = 60: α + β = 90° (cos 0, sin 1), sin β = √3/2, cos α = √3/2, sin α = 1/2.
    //   斜交斜做: X = X′ + d2·(√3/2)/(√3/2) = X′ + d2,  Y = Y′ + d2·(1/2)/(√3/2) + d1
    //            = Y′ + d2/√3 + d1;
    //   斜交正做: X = X′ + d2,  Y = Y′ + d1.
    // They part by d2/√3 east: the forward corners by 2/√3 = 1.1547 m.
    // Back through the straight (tangent (√3/2, 1/2), right normal (−1/2, √3/2)):
    // station 200 + ΔX·√3/2 + ΔY/2, offset −ΔX/2 + ΔY·√3/2, so
    //   斜交斜做: station 200 + 2·d2/√3 + d1/2, offset d1·√3/2 (a line across the
    //            axis runs along the road);
    //   斜交正做: station 200 + d2·√3/2 + d1/2, offset d1·√3/2 − d2/2.
    // The reference point 2 m along the axis (offset 2): X′, Y′ + 2; station 201,
    // offset √3.
    const route::Route r = straight();
    const Point axis{kP1.x, kP1.y + 2};
    struct Case {
        Layout layout;
        double acrossY;       // Y per metre of d2
        double stationPerD2;  // station per metre of d2
        double offsetPerD2;   // offset per metre of d2
        double acrossAzimuth; // of the sides 2 → 3 (+d2)
        double acrossLength;  // of a side of the 4 m width
    };
    const Case cases[] = {{Layout::Skewed, 1 / r3, 2 / r3, 0, 30, 4 / (r3 / 2)},
                          {Layout::Square, 0, r3 / 2, -0.5, 0, 4}};
    Point forwardRight[2];
    for (int k = 0; k < 2; ++k) {
        const Case& c = cases[k];
        Structure s = pier("P1", 200, 60, c.layout, {cap(10, 4)});
        s.offset = 2;
        const StructureSetout out = setOut(r, s);
        const auto at = [&](double d1, double d2) {
            return Point{axis.x + d2, axis.y + c.acrossY * d2 + d1};
        };
        const auto foot = [&](double d1, double d2, Point p) {
            return Expected{"", p, 201 + c.stationPerD2 * d2 + d1 / 2, r3 + d1 * r3 / 2 + c.offsetPerD2 * d2};
        };
        std::vector<Expected> expected{{"P1", axis, 201, r3}};
        const double corners[4][2] = {{-5, -2}, {5, -2}, {5, 2}, {-5, 2}};
        const char* names[4] = {"P1-承台-1", "P1-承台-2", "P1-承台-3", "P1-承台-4"};
        for (int i = 0; i < 4; ++i) {
            Expected e = foot(corners[i][0], corners[i][1], at(corners[i][0], corners[i][1]));
            e.name = names[i];
            expected.push_back(e);
        }
        expectPoints(out, expected);
        forwardRight[k] = named(out, "P1-承台-3").point;
        // Walked round: 10 on 90°, the width on the across azimuth, 10 on 270°, back.
        ASSERT_EQ(out.caps.size(), 1u);
        const CapCheck& check = out.caps[0];
        const double azimuths[4] = {90, c.acrossAzimuth, 270, c.acrossAzimuth + 180};
        const double lengths[4] = {10, c.acrossLength, 10, c.acrossLength};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(check.sides[i].azimuth, azimuths[i], 1e-9) << i;
            EXPECT_NEAR(check.sides[i].length, lengths[i], 1e-9) << i;
            EXPECT_NEAR(check.sides[i].designLength, lengths[i], 1e-12) << i;
        }
        EXPECT_LT(check.closure, 1e-9);
        EXPECT_NEAR(out.frame->acrossAzimuth(), c.acrossAzimuth, 1e-9);
    }
    EXPECT_NEAR(forwardRight[0].y - forwardRight[1].y, 2 / r3, 1e-9);
    EXPECT_NEAR(forwardRight[0].x, forwardRight[1].x, 1e-9);
}

TEST(StructureSetout, ATwoByThreePileGridInBothConventions) {
    // Rows 4 m apart across the axis, columns 3 m along it, about the axis point:
    // pile (r, c) at d1 = (c − 2)·3, d2 = (r − 1.5)·4, named P1-r-c; tops at 101.500.
    // At β = 60 (as above) 斜交斜做 puts it at X′ + d2, Y′ + d2/√3 + d1 and 斜交正做 at
    // X′ + d2, Y′ + d1. Between neighbours in a row: 3 m along the axis in both;
    // between rows: 4 m square to the axis in both, but on the ground 4/sin 60° =
    // 8/√3 along the road in 斜交斜做 and 4 m in 斜交正做.
    const route::Route r = straight();
    for (auto [layout, acrossY, ground] :
         {std::tuple{Layout::Skewed, 1 / r3, 8 / r3}, std::tuple{Layout::Square, 0.0, 4.0}}) {
        Part grid = piles(2, 3, 4, 3);
        grid.top = 101.5;
        const StructureSetout out = setOut(r, pier("P1", 200, 60, layout, {grid}));
        ASSERT_EQ(out.points.size(), 7u);
        const char* names[6] = {"P1-1-1", "P1-1-2", "P1-1-3", "P1-2-1", "P1-2-2", "P1-2-3"};
        for (int i = 0; i < 6; ++i) {
            const int row = i / 3 + 1, column = i % 3 + 1;
            const double d1 = (column - 2) * 3.0, d2 = (row - 1.5) * 4;
            const SetoutPoint& p = out.points[i + 1];
            EXPECT_EQ(p.name, names[i]);
            EXPECT_EQ(p.part, "桩基");
            EXPECT_NEAR(p.point.x, kP1.x + d2, 1e-9) << names[i];
            EXPECT_NEAR(p.point.y, kP1.y + acrossY * d2 + d1, 1e-9) << names[i];
            EXPECT_EQ(p.source, ElevationSource::Top);
            EXPECT_EQ(p.elevation, 101.5);
            EXPECT_LT(p.roundTrip.value_or(1), 1e-9);
        }
        ASSERT_EQ(out.piles.size(), 1u);
        const PileCheck& c = out.piles[0];
        EXPECT_EQ(c.columnSpacing, 3);
        EXPECT_EQ(c.rowSpacing, 4);
        EXPECT_NEAR(c.rowGround, ground, 1e-12);
        EXPECT_LT(c.columnError, 1e-9);
        EXPECT_LT(c.rowError, 1e-9);
        EXPECT_LT(c.rowGroundError, 1e-9);
        // The ground distance between rows, from the coordinates themselves.
        EXPECT_NEAR(std::hypot(out.points[4].point.x - out.points[1].point.x,
                               out.points[4].point.y - out.points[1].point.y),
                    ground, 1e-9);
    }
    // A named grid names its piles by it.
    Part named = piles(1, 2, 0, 5);
    named.name = "左幅";
    const StructureSetout out = setOut(r, pier("P2", 300, 90, Layout::Square, {named}));
    EXPECT_EQ(out.points[1].name, "P2-左幅-1-1");
    EXPECT_EQ(out.points[2].name, "P2-左幅-1-2");
}

TEST(StructureSetout, ARadialPierOnACurve) {
    // P2 at φ = 30° past ZY: station 500 + 500·π/6, centre-line point
    // (500 + 500·sin 30°, 500 − 500·cos 30°) = (750, 500 − 250√3), α = 30°. Radial:
    // β = 90, so as the square pier above X = X′ + d2·√3/2 − d1/2,
    // Y = Y′ + d2/2 + d1·√3/2, +d1 pointing at the centre. A 2 × 3 grid (rows 4,
    // columns 3) and a cap 9 × 7; feet by onCircle.
    const route::Route r = curve();
    const double phi = kPi / 6;
    const Point axis{750, 500 - 250 * r3};
    Structure s = pier("P2", 500 + 500 * phi, 90, Layout::Radial, {piles(2, 3, 4, 3), cap(9, 7)});
    const StructureSetout out = setOut(r, s);
    std::vector<Expected> expected;
    const auto add = [&](const char* name, double d1, double d2) {
        const CircleFoot f = onCircle(phi, d1, d2);
        expected.push_back(
            {name, {axis.x + d2 * r3 / 2 - d1 / 2, axis.y + d2 / 2 + d1 * r3 / 2}, f.station, f.offset});
    };
    add("P2", 0, 0);
    add("P2-1-1", -3, -2);
    add("P2-1-3", 3, -2);
    add("P2-2-2", 0, 2);
    add("P2-承台-1", -4.5, -3.5);
    add("P2-承台-3", 4.5, 3.5);
    expectPoints(out, expected);
    EXPECT_NEAR(out.frame->axisAzimuth(), 120, 1e-9);
    // A skew given to a radial structure is refused by the table's check.
    s.skew = 75;
    const std::vector<Problem> problems = check(StructureTable{{s}});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].column, "右夹角");
}

TEST(StructureSetout, ACapWalkedRoundFromAStartOnAzimuthSixty) {
    // P3 at K0+300 on the straight, β = 30 square: the axis runs on α + β = 60°,
    // X = X′ + d2·sin 60° + d1·cos 60°, Y = Y′ − d2·cos 60° + d1·sin 60°, with
    // X′ = 1000 + 150√3, Y′ = 2150. A cap 8 × 5 about (1, −0.5): corner 1 at (−3, −3),
    // X = X′ − 3√3/2 − 3/2, Y = Y′ + 3/2 − 3√3/2. Walked round from it: 8 m on 60°,
    // 5 m on 330°, 8 m on 240°, 5 m on 150°:
    //   c2 = c1 + 8·(1/2, √3/2), c3 = c2 + 5·(√3/2, −1/2), c4 = c3 − 8·(1/2, √3/2),
    //   and c4 + 5·(−√3/2, 1/2) = c1: the walk closes.
    const route::Route r = straight();
    const StructureSetout out = setOut(r, pier("P3", 300, 30, Layout::Square, {cap(8, 5, {1, -0.5})}));
    const Point c1{1000 + 150 * r3 - 1.5 * r3 - 1.5, 2150 + 1.5 - 1.5 * r3};
    const Point c2{c1.x + 4, c1.y + 4 * r3};
    const Point c3{c2.x + 2.5 * r3, c2.y - 2.5};
    const Point c4{c3.x - 4, c3.y - 4 * r3};
    ASSERT_EQ(out.caps.size(), 1u);
    const CapCheck& check = out.caps[0];
    const Point walk[4] = {c1, c2, c3, c4};
    const double azimuths[4] = {60, 330, 240, 150}, lengths[4] = {8, 5, 8, 5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(check.corners[i].x, walk[i].x, 1e-9) << i;
        EXPECT_NEAR(check.corners[i].y, walk[i].y, 1e-9) << i;
        EXPECT_NEAR(check.sides[i].azimuth, azimuths[i], 1e-9) << i;
        EXPECT_NEAR(check.sides[i].length, lengths[i], 1e-9) << i;
    }
    EXPECT_LT(check.closure, 1e-9);
    EXPECT_EQ(formatFixed(check.closure, 3), "0.000");
    // Back to their stations: on the straight, station 300 + ΔX·√3/2 + ΔY/2 and
    // offset −ΔX/2 + ΔY·√3/2 from the axis point.
    const Point axis{1000 + 150 * r3, 2150};
    std::vector<Expected> expected;
    for (int i = 0; i < 4; ++i) {
        const double dx = walk[i].x - axis.x, dy = walk[i].y - axis.y;
        expected.push_back({"", walk[i], 300 + dx * r3 / 2 + dy / 2, -dx / 2 + dy * r3 / 2});
    }
    const char* names[4] = {"P3-承台-1", "P3-承台-2", "P3-承台-3", "P3-承台-4"};
    for (int i = 0; i < 4; ++i)
        expected[i].name = names[i];
    expectPoints(out, expected);
}

Part culvert(double inlet, double outlet, double width, WingWalls in, WingWalls out) {
    Part p;
    p.kind = PartKind::Culvert;
    p.shape = Culvert{inlet, outlet, width, in, out};
    return p;
}

TEST(StructureSetout, ACulvertWithWingWallsAtBothEndsOnACurve) {
    // HD1 at φ = 45° past ZY: station 500 + 500·π/4, centre-line point
    // (500 + 250√2, 500 − 250√2), α = 45°, square: α + β = 135°, so
    //   X = X′ + (d2 − d1)·√2/2,  Y = Y′ + (d2 + d1)·√2/2.
    // Inlet 12 m left (d1 = −12), outlet 10 m right, barrel 4 m wide: the ends'
    // corners at d2 = ∓2. Inlet wings 5 m at 30° from the axis running outwards
    // (towards −d1), each turned away from the barrel: the back one ends at
    // (−12 − 5·cos 30°, −2 − 5·sin 30°) = (−12 − 2.5√3, −4.5), the forward one at
    // (−12 − 2.5√3, 4.5). Outlet wings 6 m at 45°: (10 + 3√2, ∓(2 + 3√2)).
    const route::Route r = curve();
    const double phi = kPi / 4;
    const Point axis{500 + 250 * r2, 500 - 250 * r2};
    const StructureSetout out =
        setOut(r, pier("HD1", 500 + 500 * phi, 90, Layout::Square, {culvert(-12, 10, 4, {30, 5}, {45, 6})}));
    std::vector<Expected> expected;
    const auto add = [&](const char* name, double d1, double d2) {
        const CircleFoot f = onCircle(phi, d1, d2);
        expected.push_back(
            {name, {axis.x + (d2 - d1) * r2 / 2, axis.y + (d2 + d1) * r2 / 2}, f.station, f.offset});
    };
    add("HD1", 0, 0);
    add("HD1-进口", -12, 0);
    add("HD1-出口", 10, 0);
    add("HD1-进口-1", -12, -2);
    add("HD1-进口-2", -12, 2);
    add("HD1-出口-1", 10, -2);
    add("HD1-出口-2", 10, 2);
    add("HD1-进口八字墙-1", -12 - 2.5 * r3, -4.5);
    add("HD1-进口八字墙-2", -12 - 2.5 * r3, 4.5);
    add("HD1-出口八字墙-1", 10 + 3 * r2, -2 - 3 * r2);
    add("HD1-出口八字墙-2", 10 + 3 * r2, 2 + 3 * r2);
    expectPoints(out, expected);
    EXPECT_EQ(out.points.size(), expected.size());
    for (const SetoutPoint& p : out.points) {
        EXPECT_FALSE(p.elevation) << p.name; // no profile, none given
        EXPECT_EQ(p.source, ElevationSource::None);
    }
    const SetoutPoint& wing = named(out, "HD1-出口八字墙-2");
    EXPECT_NEAR(wing.at.d1, 10 + 3 * r2, 1e-9);
    EXPECT_NEAR(wing.at.d2, 2 + 3 * r2, 1e-9);
}

TEST(StructureSetout, SkewedWingWallsKeepTheirLengthAndAngleOnTheGround) {
    // 斜交斜做 at β = 60 on the straight: the ends' corners lie along the road, but
    // each wing wall is laid on the ground by its length and its angle from the
    // axis running outwards (here 90° and 270° on the ground), turned away from the
    // barrel: the back wing of the outlet on 90° + 40° = 130°, the forward one on
    // 50°; those of the inlet on 270° − 40° = 230° and 310°.
    const route::Route r = straight();
    const StructureSetout out =
        setOut(r, pier("HD2", 400, 60, Layout::Skewed, {culvert(-15, 15, 3, {40, 7}, {40, 7})}));
    ASSERT_TRUE(out.error.empty());
    struct Wall {
        const char *root, *end;
        double azimuth;
    };
    for (const Wall& w :
         {Wall{"HD2-出口-1", "HD2-出口八字墙-1", 130}, Wall{"HD2-出口-2", "HD2-出口八字墙-2", 50},
          Wall{"HD2-进口-1", "HD2-进口八字墙-1", 230}, Wall{"HD2-进口-2", "HD2-进口八字墙-2", 310}}) {
        const Point a = named(out, w.root).point, b = named(out, w.end).point;
        EXPECT_NEAR(std::hypot(b.x - a.x, b.y - a.y), 7, 1e-9) << w.end;
        double az = std::atan2(b.y - a.y, b.x - a.x) * 180 / kPi;
        if (az < 0) az += 360;
        EXPECT_NEAR(az, w.azimuth, 1e-9) << w.end;
        // Its place in the frame lays out again to the same point.
        EXPECT_NEAR(out.frame->place(named(out, w.end).at).x, b.x, 1e-9);
        EXPECT_NEAR(out.frame->place(named(out, w.end).at).y, b.y, 1e-9);
    }
    // The corners of the outlet's skewed end: d2 = ∓1.5 along the road, 1.5/sin 60°.
    const Point a = named(out, "HD2-出口-1").point, b = named(out, "HD2-出口-2").point;
    EXPECT_NEAR(std::hypot(b.x - a.x, b.y - a.y), 3 / (r3 / 2), 1e-9);
}

TEST(StructureSetout, OffTheRoute) {
    const route::Route r = straight();
    // A station beyond the end: the structure is told, with no points.
    const StructureSetout beyond = setOut(r, pier("P9", 1200, 90, Layout::Square, {cap(4, 4)}));
    EXPECT_FALSE(beyond.frame);
    EXPECT_TRUE(beyond.points.empty());
    EXPECT_NE(beyond.error.find("P9"), std::string::npos);
    EXPECT_NE(beyond.error.find("线路范围"), std::string::npos);
    // A cap at the end station: its forward corners lie 2 m beyond the end, with no
    // foot, and say so; its back corners are on the route.
    const StructureSetout end = setOut(r, pier("A1", 1000, 90, Layout::Square, {cap(6, 4)}));
    ASSERT_TRUE(end.error.empty());
    const SetoutPoint& ahead = named(end, "A1-承台-3");
    EXPECT_FALSE(ahead.station);
    EXPECT_FALSE(ahead.elevation);
    EXPECT_EQ(ahead.note, "在线路终点之后 2.000 m");
    EXPECT_NEAR(named(end, "A1-承台-1").station.value_or(StationValue{}).value, 998, 1e-8);
}

TEST(StructureTableCheck, EveryFaultNamedByItsColumn) {
    const auto valid = [] {
        Part wall;
        wall.kind = PartKind::BackWall;
        wall.shape = WallLine{{-6, 1}, {6, 1}};
        return StructureTable{
            {pier("A0", 100, 75, Layout::Skewed, {piles(2, 3, 4, 3), cap(10, 5), wall}),
             pier("HD1", 300, 90, Layout::Square, {culvert(-10, 10, 3, {30, 4}, {30, 4})})}};
    };
    EXPECT_TRUE(check(valid()).empty());
    struct Case {
        const char* what;
        void (*change)(StructureTable&);
        const char* column;
    };
    const Case cases[] = {
        {"two of one name", [](StructureTable& t) { t.structures[1].name = "A0"; }, "构造物"},
        {"skew along the road", [](StructureTable& t) { t.structures[0].skew = 0; }, "右夹角"},
        {"skew 180", [](StructureTable& t) { t.structures[0].skew = 180; }, "右夹角"},
        {"no rows", [](StructureTable& t) { std::get<PileGrid>(t.structures[0].parts[0].shape).rows = 0; },
         "行数"},
        {"rows without spacing",
         [](StructureTable& t) { std::get<PileGrid>(t.structures[0].parts[0].shape).rowSpacing = 0; },
         "行距"},
        {"columns without spacing",
         [](StructureTable& t) { std::get<PileGrid>(t.structures[0].parts[0].shape).columnSpacing = -3; },
         "列距"},
        {"cap of no width",
         [](StructureTable& t) { std::get<Rectangle>(t.structures[0].parts[1].shape).width = 0; }, "宽"},
        {"wall of no length",
         [](StructureTable& t) {
             std::get<WallLine>(t.structures[0].parts[2].shape).to = {-6, 1};
         },
         "d1终"},
        {"culvert ends at one point",
         [](StructureTable& t) { std::get<Culvert>(t.structures[1].parts[0].shape).outlet = -10; }, "出口"},
        {"wing walls without width",
         [](StructureTable& t) { std::get<Culvert>(t.structures[1].parts[0].shape).width = 0; }, "涵宽"},
        {"wing angle 180",
         [](StructureTable& t) { std::get<Culvert>(t.structures[1].parts[0].shape).outletWings.angle = 180; },
         "出口翼墙角"},
        {"top below bottom",
         [](StructureTable& t) {
             t.structures[0].parts[1].top = 10;
             t.structures[0].parts[1].bottom = 12;
         },
         "顶高程"},
        {"two parts of one name", [](StructureTable& t) { t.structures[0].parts[2].kind = PartKind::Cap; },
         "名称"},
    };
    for (const Case& c : cases) {
        StructureTable t = valid();
        c.change(t);
        const std::vector<Problem> problems = check(t);
        ASSERT_EQ(problems.size(), 1u) << c.what;
        EXPECT_EQ(problems[0].column, c.column) << c.what;
        EXPECT_FALSE(problems[0].text.empty()) << c.what;
    }
}

} // namespace
} // namespace cheheng::structures
