#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "route/formation.h"
#include "route/route.h"
#include "route/superelevation.h"
#include "route/widening.h"

namespace cheheng::route {
namespace {

// Crossfalls here are percent, positive falling away from the centre line (the
// formation's convention); the derivations below use rises (upward away from the
// centre line, fractions), as road-design texts write them: crossfall = −100·rise.

// A two-lane road: lanes 3.5 m a side (B = 7 m), earth shoulders b_J = 0.75 m,
// crown i_G = 2 %, shoulder i_J = 3 %.
Formation twoLane(DesignLevel level) {
    FormationSide s;
    s.lanes = 3.5;
    s.earthShoulder = 0.75;
    s.crown = 2;
    s.shoulder = 3;
    return {s, s, level};
}

// A divided road: median 2 m (1 m a side), kerb strip 0.75, lanes 7.5, hard
// shoulder 3.0, earth shoulder 0.75: carriageway B′ = 0.75 + 7.5 + 3.0 = 11.25 m.
Formation divided() {
    FormationSide s;
    s.median = 1;
    s.kerbStrip = 0.75;
    s.lanes = 7.5;
    s.hardShoulder = 3;
    s.earthShoulder = 0.75;
    return {s, s, DesignLevel::MedianEdge};
}

// A curve whose run-off in lies on [entry, entry + length], out on [exit, exit + length].
CurveSuper curve(int turn, double rate, double entry, double exit, double length, RotationAxis axis) {
    CurveSuper c;
    c.name = "JD1";
    c.turn = turn;
    c.rate = rate;
    c.entryStart = entry;
    c.entryLength = length;
    c.exitStart = exit;
    c.exitLength = length;
    c.axis = axis;
    return c;
}

Superelevation built(std::vector<CurveSuper> curves, const Formation& f, SuperelevationSettings s = {}) {
    Built<Superelevation> b = Superelevation::make(std::move(curves), f, s);
    EXPECT_TRUE(b.errors.empty()) << (b.errors.empty() ? "" : b.errors.front().text);
    return *b.value;
}

const BreakPoint& point(const std::vector<BreakPoint>& side, const std::string& name) {
    for (const BreakPoint& p : side)
        if (p.name == name) return p;
    ADD_FAILURE() << "no break point " << name;
    return side.front();
}

struct Heights {
    double distance;
    const char* stage;
    double leftLanes, rightLanes; // crossfalls
    double centre, leftLaneEdge, leftEdge, rightLaneEdge, rightEdge;
};

void expectHeights(const Superelevation& se, const Formation& f, double profile, const Heights& h) {
    const FormationSection s = formationSection(f, se.at(h.distance), profile);
    SCOPED_TRACE(h.distance);
    EXPECT_EQ(s.slopes.stage, h.stage);
    EXPECT_NEAR(s.slopes.left.lanes, h.leftLanes, 1e-9);
    EXPECT_NEAR(s.slopes.right.lanes, h.rightLanes, 1e-9);
    EXPECT_NEAR(s.centre.elevation, h.centre, 1e-9);
    EXPECT_NEAR(point(s.left, "行车道边缘").elevation, h.leftLaneEdge, 1e-9);
    EXPECT_NEAR(point(s.left, "路基边缘").elevation, h.leftEdge, 1e-9);
    EXPECT_NEAR(point(s.right, "行车道边缘").elevation, h.rightLaneEdge, 1e-9);
    EXPECT_NEAR(point(s.right, "路基边缘").elevation, h.rightEdge, 1e-9);
}

// A right-hand curve (inner side right, outer left), i_h = 6 %, L_c = 60 m from
// K0+100, turning about the inner edge; the profile's 100.000 is at the subgrade
// edge of the normal section (路基内边缘).
// By hand: the inner lane edge (the axis) lies b_J·i_J = 0.0225 above the subgrade
// edge, at 100.0225, for the whole run-off; the normal centre line is 3.5·0.02 =
// 0.07 above it, 100.0925.
// Stage 1 (outer side about the centre line): rise_out = −0.02 + 2·0.06·x/60,
// level at x = 10, reaching +i_G at the critical section x₀ = (i_G/i_h)·L_c = 20.
// Stage 2 (one plane about the inner edge): i = 0.06·x/60; centre = 100.0225 + 3.5·i,
// outer lane edge = 100.0225 + 7·i; the outer shoulder follows the lanes, the inner
// one once the lanes fall more than 3 %.
//  x = 0: outer shoulder raised to the lanes' 2 %: left edge 100.0225 − 0.75·0.02 =
//         100.0075; inner side normal: right edge 100.0225 − 0.0225 = 100.000.
//  x = 10: left lanes level: lane edge and edge at the centre's 100.0925.
//  x = 20: left +2 %: lane edge 100.0925 + 0.07 = 100.1625, edge + 0.015 = 100.1775.
//  x = 40: i = 0.04: centre 100.1625, left lane edge 100.3025, edge + 0.03 = 100.3325;
//          right lane edge 100.0225, edge (shoulder follows at 4 %) − 0.03 = 99.9925.
//  x = 60 and on the curve: i = 0.06: centre 100.2325, left lane edge 100.4425, edge
//          100.4875; right edge 100.0225 − 0.045 = 99.9775.
TEST(Superelevation, TwoLaneRoadAboutItsInnerEdgeThroughTheThreeStages) {
    const Formation f = twoLane(DesignLevel::InnerEdge);
    const Superelevation se = built({curve(1, 6, 100, 300, 60, RotationAxis::InnerEdge)}, f);
    const Heights cases[] = {
        {50, "正常路拱", 2, 2, 100.0925, 100.0225, 100.0, 100.0225, 100.0},
        {100, "双坡阶段", 2, 2, 100.0925, 100.0225, 100.0075, 100.0225, 100.0},
        {110, "双坡阶段", 0, 2, 100.0925, 100.0925, 100.0925, 100.0225, 100.0},
        {120, "单坡阶段", -2, 2, 100.0925, 100.1625, 100.1775, 100.0225, 100.0},
        {140, "单坡阶段", -4, 4, 100.1625, 100.3025, 100.3325, 100.0225, 99.9925},
        {160, "全超高", -6, 6, 100.2325, 100.4425, 100.4875, 100.0225, 99.9775},
        {250, "全超高", -6, 6, 100.2325, 100.4425, 100.4875, 100.0225, 99.9775},
        {340, "单坡阶段", -2, 2, 100.0925, 100.1625, 100.1775, 100.0225, 100.0}, // run-off out, x = 20
    };
    for (const Heights& h : cases)
        expectHeights(se, f, 100, h);

    const CurveSuper& c = se.curves().front();
    EXPECT_NEAR(*se.levelOuterSide(c, true), 110, 1e-9);
    EXPECT_NEAR(*se.criticalSection(c, true), 120, 1e-9);
    EXPECT_NEAR(*se.levelOuterSide(c, false), 360 - 10, 1e-9);
    EXPECT_NEAR(*se.criticalSection(c, false), 360 - 20, 1e-9);
}

// The same curve on the same template, widened by b = 1.0 m: the full-super heights
// of a new two-lane road against the design elevation at the inner subgrade edge
// (H = 100): outer edge H + b_J·i_J + (b_J + B)·i_h = 100 + 0.0225 + 7.75·0.06 =
// 100.4875; centre H + b_J·i_J + (B/2)·i_h = 100.2325; inner edge after widening
// H + b_J·i_J − (b_J + b)·i_h = 100.0225 − 1.75·0.06 = 99.9175, at 3.5 + 1 + 0.75 =
// 5.25 m right.
TEST(Superelevation, FullSuperWithWideningMatchesTheTwoLaneFormulas) {
    const Formation f = twoLane(DesignLevel::InnerEdge);
    CurveSuper c = curve(1, 6, 100, 300, 60, RotationAxis::InnerEdge);
    c.widening = 1;
    c.wideningEntryStart = 100;
    c.wideningEntryLength = 60;
    c.wideningExitStart = 300;
    c.wideningExitLength = 60;
    const Superelevation se = built({c}, f);
    const FormationSection s = formationSection(f, se.at(200), 100);
    EXPECT_NEAR(point(s.left, "路基边缘").elevation, 100.4875, 1e-9);
    EXPECT_NEAR(s.centre.elevation, 100.2325, 1e-9);
    EXPECT_NEAR(point(s.right, "路基边缘").elevation, 99.9175, 1e-9);
    EXPECT_NEAR(point(s.right, "路基边缘").offset, 5.25, 1e-12);
    EXPECT_NEAR(point(s.right, "行车道边缘").offset, 4.5, 1e-12);
    EXPECT_EQ(s.slopes.inner, 1);
    // Inside the formation, linear between break points: 2 m left of the centre
    // line on the 6 % plane, 100.2325 + 0.12; beyond the edge, nothing.
    EXPECT_NEAR(*elevationAt(s, -2), 100.3525, 1e-9);
    EXPECT_NEAR(*crossfallAt(s, -2), -6, 1e-9);
    EXPECT_FALSE(elevationAt(s, 5.3));
}

// About the centre line, i_h = 6 %, L_c = 60, profile 100.000 at the centre line:
// rise_out = −0.02 + 0.08·x/60, level at x = 15, +i_G at the critical section
// x₀ = 2·i_G·L_c/(i_G + i_h) = 30; the inner side keeps −2 % until then and is the
// outer's mirror after. Lane edges: 100 + 3.5·rise.
//  x = 0: both sides 99.93; left edge (raised shoulder at 2 %) 99.915, right 99.9075.
//  x = 15: left lanes level: 100.000 to the edge.
//  x = 30: left 100.07, edge 100.085; right 99.93, edge 99.9075.
//  x = 45: rise 0.04: left 100.14, edge 100.17; right 99.86, edge (4 % > 3 %) 99.83.
//  x = 60: left 100.21, edge 100.255; right 99.79, edge 99.745.
TEST(Superelevation, TwoLaneRoadAboutTheCentreLine) {
    const Formation f = twoLane(DesignLevel::CentreLine);
    const Superelevation se = built({curve(1, 6, 0, 200, 60, RotationAxis::CentreLine)}, f);
    const Heights cases[] = {
        {0, "双坡阶段", 2, 2, 100, 99.93, 99.915, 99.93, 99.9075},
        {15, "双坡阶段", 0, 2, 100, 100, 100, 99.93, 99.9075},
        {30, "单坡阶段", -2, 2, 100, 100.07, 100.085, 99.93, 99.9075},
        {45, "单坡阶段", -4, 4, 100, 100.14, 100.17, 99.86, 99.83},
        {60, "全超高", -6, 6, 100, 100.21, 100.255, 99.79, 99.745},
    };
    for (const Heights& h : cases)
        expectHeights(se, f, 100, h);
    EXPECT_NEAR(*se.levelOuterSide(se.curves().front(), true), 15, 1e-9);
    EXPECT_NEAR(*se.criticalSection(se.curves().front(), true), 30, 1e-9);

    // The cubic transition: at t = 1/4 the progress is 3t² − 2t³ = 0.15625, the outer
    // rise −0.02 + 0.08·0.15625 = −0.0075 (crossfall 0.75 %); at t = 1/2 as linear.
    CurveSuper cubic = curve(1, 6, 0, 200, 60, RotationAxis::CentreLine);
    cubic.shape = RunoffShape::Cubic;
    const Superelevation sc = built({cubic}, f);
    EXPECT_NEAR(sc.at(15).left.lanes, 0.75, 1e-9);
    EXPECT_NEAR(sc.at(30).left.lanes, -2, 1e-9);
    // The outer side is level where the progress is 0.02/0.08 = 1/4; the inverse of
    // s = 3t² − 2t³ on [0, 1] is t = 1/2 − sin(arcsin(1 − 2s)/3), here 1/2 − sin 10° =
    // 0.32635182, x = 60·t.
    EXPECT_NEAR(*sc.levelOuterSide(sc.curves().front(), true), 60 * 0.32635182, 1e-6);
}

// A divided road turning left (inner side left) about its median edges, i_h = 4 %,
// L_c = 170 m (the run-off check below), profile 50.000 at the median edges. Each
// carriageway turns on its own: outer (right) rise −0.02 + 0.06·x/170, inner (left)
// −0.02 − 0.02·x/170. Carriageway edges (the hard shoulders' outer edges, 12.25 m
// out) at 50 + 11.25·rise.
//  x = 0: both 50 − 0.225 = 49.775; right earth shoulder raised to 2 %: 49.76; left
//         at its 3 %: 49.7525.
//  x = 85: right rise 0.01: 50.1125, edge 50.12; left −0.03: 49.6625, edge (3 %) 49.64.
//  x = 170: right 50.45, edge 50.48; left 49.55, edge 49.52.
TEST(Superelevation, DividedRoadAboutItsMedianEdges) {
    const Formation f = divided();
    const Superelevation se = built({curve(-1, 4, 0, 400, 170, RotationAxis::MedianEdge)}, f);
    struct Case {
        double x, rightEdge, rightOut, leftEdge, leftOut;
    };
    const Case cases[] = {
        {0, 49.775, 49.76, 49.775, 49.7525},
        {85, 50.1125, 50.12, 49.6625, 49.64},
        {170, 50.45, 50.48, 49.55, 49.52},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        const FormationSection s = formationSection(f, se.at(k.x), 50);
        EXPECT_NEAR(point(s.right, "中央分隔带边缘").elevation, 50, 1e-12);
        EXPECT_NEAR(point(s.left, "中央分隔带边缘").elevation, 50, 1e-12);
        EXPECT_NEAR(point(s.right, "硬路肩边缘").elevation, k.rightEdge, 1e-9);
        EXPECT_NEAR(point(s.right, "路基边缘").elevation, k.rightOut, 1e-9);
        EXPECT_NEAR(point(s.left, "硬路肩边缘").elevation, k.leftEdge, 1e-9);
        EXPECT_NEAR(point(s.left, "路基边缘").elevation, k.leftOut, 1e-9);
        EXPECT_NEAR(point(s.left, "路基边缘").offset, -13, 1e-12);
        EXPECT_NEAR(s.centre.elevation, 50, 1e-12);
    }
    // Outer side level at x = 0.02/0.06·170; no critical section about the median edges.
    EXPECT_NEAR(*se.levelOuterSide(se.curves().front(), true), 170.0 / 3, 1e-9);
    EXPECT_FALSE(se.criticalSection(se.curves().front(), true));
    // Turning about the centre line is refused where there is a median.
    EXPECT_FALSE(Superelevation::make({curve(-1, 4, 0, 400, 170, RotationAxis::CentreLine)}, f).ok());
}

// The run-off length a rate implies, L = B′·Δi/p: the outer carriageway of the
// divided road, B′ = 11.25 m, Δi = i_G + i_h = 6 %, p = 1/250: 11.25·0.06·250 =
// 168.75 m, 170 m rounded up to 5 m. Two lanes about the inner edge, B = 7 m,
// Δi = i_h = 6 %, p = 1/150: 63 m, 65 m. A length already a multiple stays:
// 7.5·0.04·200 = 60 m.
TEST(Superelevation, RunoffLengthCheck) {
    const RunoffCheck d =
        runoffCheck(divided(), curve(-1, 4, 0, 400, 170, RotationAxis::MedianEdge), 1.0 / 250);
    EXPECT_NEAR(d.width, 11.25, 1e-12);
    EXPECT_NEAR(d.change, 6, 1e-12);
    EXPECT_NEAR(d.needed, 168.75, 1e-9);
    EXPECT_EQ(d.rounded, 170);
    const RunoffCheck t = runoffCheck(twoLane(DesignLevel::InnerEdge),
                                      curve(1, 6, 0, 400, 60, RotationAxis::InnerEdge), 1.0 / 150);
    EXPECT_NEAR(t.needed, 63, 1e-9);
    EXPECT_EQ(t.rounded, 65);
    EXPECT_EQ(runoffCheck(7.5, 4, 1.0 / 200).rounded, 60);
}

// Widening b = 1.2 m over L = 60 m: k = 0, 1/2, 1. Proportional: 0, 0.6, 1.2.
// High-order parabola: (4k³ − 3k⁴)·b = 0, (0.5 − 0.1875)·1.2 = 0.375, 1.2. On the
// way out the same values mirrored.
TEST(Superelevation, WideningBothKinds) {
    struct Case {
        WideningKind kind;
        double k0, half, full;
    };
    const Case cases[] = {{WideningKind::Proportional, 0, 0.6, 1.2}, {WideningKind::Parabola, 0, 0.375, 1.2}};
    for (const Case& k : cases) {
        EXPECT_NEAR(wideningAt(k.kind, 1.2, 0), k.k0, 1e-12);
        EXPECT_NEAR(wideningAt(k.kind, 1.2, 0.5), k.half, 1e-12);
        EXPECT_NEAR(wideningAt(k.kind, 1.2, 1), k.full, 1e-12);
        CurveSuper c = curve(-1, 0, 100, 300, 60, RotationAxis::InnerEdge);
        c.widening = 1.2;
        c.wideningKind = k.kind;
        c.wideningEntryStart = 100;
        c.wideningEntryLength = 60;
        c.wideningExitStart = 300;
        c.wideningExitLength = 60;
        const Superelevation se = built({c}, twoLane(DesignLevel::CentreLine));
        EXPECT_NEAR(se.at(130).left.widening, k.half, 1e-12);
        EXPECT_NEAR(se.at(200).left.widening, k.full, 1e-12);
        EXPECT_NEAR(se.at(330).left.widening, k.half, 1e-12);
        EXPECT_EQ(se.at(330).right.widening, 0);
        EXPECT_EQ(se.at(370).left.widening, 0);
    }
}

// Reverse curves: a right-hand curve (4 %, run-off out 150–200) and a left-hand one
// (4 %, run-off in 200–250) meeting at K0+200, about the centre line. One plane from
// the first's full superelevation (left up 4 %) to the second's (right up 4 %),
// linear over 150–250: at 175 the left rises 2 %, at 200 level, at 225 the right
// rises 2 %. Lane edges 100 + 3.5·rise.
TEST(Superelevation, ReverseCurvesTurnThroughALevelSection) {
    const Formation f = twoLane(DesignLevel::CentreLine);
    CurveSuper a = curve(1, 4, 0, 150, 50, RotationAxis::CentreLine);
    CurveSuper b = curve(-1, 4, 200, 400, 50, RotationAxis::CentreLine);
    b.name = "JD2";
    const Superelevation se = built({a, b}, f);
    struct Case {
        double d, left, right;
    };
    const Case cases[] = {{150, -4, 4}, {175, -2, 2}, {200, 0, 0}, {225, 2, -2}, {250, 4, -4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.d);
        const SectionSlopes s = se.at(k.d);
        EXPECT_NEAR(s.left.lanes, k.left, 1e-9);
        EXPECT_NEAR(s.right.lanes, k.right, 1e-9);
        const FormationSection sec = formationSection(f, s, 100);
        EXPECT_NEAR(point(sec.left, "行车道边缘").elevation, 100 - 3.5 * k.left / 100, 1e-9);
        EXPECT_NEAR(sec.centre.elevation, 100, 1e-12);
    }
    EXPECT_EQ(se.at(175).stage, "反向曲线过渡");
    // The level section of the joined change is at 200, for the first curve's way
    // out and the second's way in alike; one plane throughout, no critical section.
    // Away from the join (the second's way out, 400–450) its own: the outer (right)
    // side passes 0 where −i_G + (i_G + i_h)·s = 0, s = ⅓, 450 − 50/3; the critical
    // section at s = 2·i_G/(i_G + i_h) = ⅔, 450 − 100/3.
    const CurveSuper& first = se.curves()[0];
    const CurveSuper& second = se.curves()[1];
    EXPECT_NEAR(*se.levelOuterSide(first, false), 200, 1e-9);
    EXPECT_NEAR(*se.levelOuterSide(second, true), 200, 1e-9);
    EXPECT_FALSE(se.criticalSection(first, false));
    EXPECT_FALSE(se.criticalSection(second, true));
    EXPECT_NEAR(*se.levelOuterSide(second, false), 450 - 50.0 / 3, 1e-9);
    EXPECT_NEAR(*se.criticalSection(second, false), 450 - 100.0 / 3, 1e-9);
    // Curves of one direction whose run-offs overlap are refused.
    CurveSuper c = b;
    c.turn = 1;
    c.entryStart = 180;
    EXPECT_FALSE(Superelevation::make({a, c}, f).ok());
}

// A route of one curve to the right, level at 50.000: BP at the origin heading
// north at station `bp`, JD1 1000 m north (station bp + 1000), EP 1000 m on beyond
// it after turning `deflection` radians; two lanes about the centre line.
RouteTables oneCurve(double bp, double radius, double ls, double deflection) {
    RouteTables tables;
    JdTable jd;
    jd.rows.push_back({"BP", {0, 0}, StationValue{bp, 0}, 0, 0, 0, 2});
    jd.rows.push_back({"JD1", {1000, 0}, StationValue{bp + 1000, 0}, radius, ls, ls, 3});
    jd.rows.push_back(
        {"EP", {1000 + 1000 * std::cos(deflection), 1000 * std::sin(deflection)}, std::nullopt, 0, 0, 0, 4});
    tables.plan = jd;
    tables.profile.rows = {{StationValue{bp, 0}, 50, 0}, {StationValue{bp + 3000, 0}, 50, 0}};
    const Formation f = twoLane(DesignLevel::CentreLine);
    tables.formation.left = f.left;
    tables.formation.right = f.right;
    return tables;
}

// On a route: the published circular curve without transitions (R 300, α 43°36′
// right, JD K5+119.99, so T = 300·tan 21°48′ and ZY = 5119.99 − T, YZ = ZY + 300·α),
// a profile level at 50.000, two lanes about the centre line. Without a transition
// the run-off of 50 m lies wholly on the straight, ending at ZY and starting at
// YZ: at ZY − 25 halfway, the outer (left) side rising −0.02 + 0.06·½ = +1 %
// (crossfall −1), the left lane edge at 50 + 3.5·0.01; before ZY − 50 the normal
// crown. The same curve given by its four stations is the same. A curve without
// a transition and without a run-off length is refused, naming the row's column.
TEST(Superelevation, PlacedOnTheRouteFromTheCurveOrItsStations) {
    const double alpha = 43.6 * 3.14159265358979323846 / 180;
    const double t = 300 * std::tan(alpha / 2), zy = 5119.99 - t, yz = zy + 300 * alpha;
    RouteTables tables = oneCurve(4119.99, 300, 0, alpha);
    SuperelevationRow byJd;
    byJd.curve = "JD1";
    byJd.rate = 4;
    byJd.runoff1 = byJd.runoff2 = 50;
    byJd.axis = RotationAxis::CentreLine;
    SuperelevationRow byStations = byJd;
    byStations.curve.clear();
    byStations.runoffStart = StationValue{zy - 50, 0};
    byStations.fullStart = StationValue{zy, 0};
    byStations.fullEnd = StationValue{yz, 0};
    byStations.runoffEnd = StationValue{yz + 50, 0};
    for (const SuperelevationRow& row : {byJd, byStations}) {
        tables.superelevation.rows = {row};
        const Built<Route> r = Route::build(tables);
        ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors.front().text);
        EXPECT_NEAR(*r.value->crossfall(zy - 25, -1), -1, 1e-6);
        EXPECT_NEAR(*r.value->designElevation(zy - 25, -3.5), 50 + 3.5 * 0.01, 1e-8);
        EXPECT_NEAR(*r.value->crossfall(zy - 60, -1), 2, 1e-12);
        EXPECT_NEAR(*r.value->crossfall((zy + yz) / 2, 2), 4, 1e-12);
        EXPECT_NEAR(*r.value->crossfall(yz + 25, -1), -1, 1e-6);
        EXPECT_FALSE(r.value->designElevation(zy, 4.3)); // beyond the 4.25 m formation
    }
    byJd.runoff1.reset();
    tables.superelevation.rows = {byJd};
    const Built<Route> refused = Route::build(tables);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.errors.front().table, Table::Superelevation);
    EXPECT_EQ(refused.errors.front().column, "超高缓和段长度");
}

// Reverse curves about the inner edge: the one plane turns about the lower side's
// lane edge, so at the level section the whole carriageway lies at that edge's
// normal height, the centre line 3.5·0.02 = 0.07 below its normal height.
TEST(Superelevation, ReverseCurvesAboutTheInnerEdgeLevelAtTheAxis) {
    const Formation f = twoLane(DesignLevel::CentreLine);
    CurveSuper a = curve(1, 4, 0, 150, 50, RotationAxis::InnerEdge);
    CurveSuper b = curve(-1, 4, 200, 400, 50, RotationAxis::InnerEdge);
    const Superelevation se = built({a, b}, f);
    const FormationSection level = formationSection(f, se.at(200), 100);
    EXPECT_NEAR(level.centre.elevation, 100 - 0.07, 1e-12);
    EXPECT_NEAR(point(level.left, "行车道边缘").elevation, 100 - 0.07, 1e-12);
    EXPECT_NEAR(point(level.right, "行车道边缘").elevation, 100 - 0.07, 1e-12);
    // At full superelevation of the first (right-hand) curve, the right lane edge
    // keeps 100 − 0.07 and the centre is 3.5·0.04 above it.
    const FormationSection full = formationSection(f, se.at(100), 100);
    EXPECT_NEAR(point(full.right, "行车道边缘").elevation, 99.93, 1e-12);
    EXPECT_NEAR(full.centre.elevation, 99.93 + 0.14, 1e-12);
}

// The widening is full on the whole circular curve, wherever the run-off lies: a
// right-hand curve R 500 with transitions of 60 m (BP at the origin heading north,
// JD1 1000 m north, EP on the azimuth 40°), ZH = 1000 − T by the clothoid's shift
// and lengthening, p = Ls²/24R − Ls⁴/2688R³, q = Ls/2 − Ls³/240R², T = (R + p)·tan 20°
// + q. The run-off (6 %, 40 m) starts 20 m after ZH (超高起点提前 −20) and ends at HY;
// the widening of 1.0 m proportional over the transition's 60 m runs from ZH to HY:
// 0.5 m at ZH + 30 (k = ½), 1.0 m from HY on, none before ZH; on the way out the
// same from YH to HZ. The crown is still normal at ZH + 10, before the run-off. The
// same when the row gives the run-off by its stations and the widening's 60 m.
TEST(Superelevation, WideningIsFullOnTheCircularCurveWhereTheRunoffStartsLate) {
    const double pi = 3.14159265358979323846, R = 500, Ls = 60;
    const double p = Ls * Ls / (24 * R) - std::pow(Ls, 4) / (2688 * std::pow(R, 3));
    const double q = Ls / 2 - std::pow(Ls, 3) / (240 * R * R);
    const double zh = 1000 - ((R + p) * std::tan(20 * pi / 180) + q);
    const double hz = zh + 40 * pi / 180 * R + Ls; // the curve's length: R·α + Ls
    RouteTables tables = oneCurve(0, R, Ls, 40 * pi / 180);
    SuperelevationRow row;
    row.curve = "JD1";
    row.rate = 6;
    row.runoff1 = row.runoff2 = 40;
    row.before1 = row.before2 = -20;
    row.widening = 1.0;
    // The same row by its four stations, the widening's transition given as 60 m.
    SuperelevationRow byStations = row;
    byStations.runoffStart = StationValue{zh + 20, 0};
    byStations.fullStart = StationValue{zh + Ls, 0};
    byStations.fullEnd = StationValue{hz - Ls, 0};
    byStations.runoffEnd = StationValue{hz - 20, 0};
    byStations.widening1 = byStations.widening2 = Ls;
    for (const SuperelevationRow& given : {row, byStations}) {
        tables.superelevation.rows = {given};
        const Built<Route> r = Route::build(tables);
        ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors.front().text);
        struct Case {
            double distance, widening;
        };
        for (const Case& c : {Case{zh - 1, 0}, Case{zh + 30, 0.5}, Case{zh + Ls, 1}, Case{zh + Ls + 5, 1},
                              Case{hz - Ls - 5, 1}, Case{hz - 30, 0.5}, Case{hz + 1, 0}}) {
            SCOPED_TRACE(c.distance - zh);
            const std::optional<FormationSection> s = r.value->formationAt(c.distance);
            ASSERT_TRUE(s);
            // Within 1e-7 m: the series leaves ZH some 4e-7 m off, 1/60 of it in widening.
            EXPECT_NEAR(s->slopes.right.widening, c.widening, 1e-7);
            EXPECT_EQ(s->slopes.left.widening, 0);
        }
        EXPECT_NEAR(*r.value->crossfall(zh + 10, -1), 2, 1e-12);
        EXPECT_NEAR(*r.value->crossfall(zh + 10, 1), 2, 1e-12);
    }
}

} // namespace
} // namespace cheheng::route
