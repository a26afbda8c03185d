// Forward and inverse queries of the plan, as a pair: every point set out from a
// station and offset is found back at that station and offset.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "route/alignment.h"

namespace cheheng::route {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;
constexpr double inf = kStraightRadius;

struct Piece {
    double length, r0, r1;
    int turn;
};

Alignment chain(std::vector<Piece> pieces, Point start = {3000000, 500000}, double azimuth = 20,
                double station = 0) {
    ElementTable t;
    for (const Piece& p : pieces)
        t.rows.push_back({std::nullopt, std::nullopt, std::nullopt, p.length, p.r0, p.r1, p.turn, 0});
    t.rows[0].station = StationValue{station, 0};
    t.rows[0].start = start;
    t.rows[0].azimuth = azimuth;
    Built<Alignment> b = Alignment::fromElements(t, Stationing::make(station, {}).value.value());
    EXPECT_TRUE(b.ok()) << (b.errors.empty() ? "" : b.errors.front().text);
    return std::move(*b.value);
}

// Every kind of element, turning both ways, at grid coordinates.
Alignment everyKind() {
    return chain({{200, inf, inf, 0},
                  {120, inf, 300, 1},
                  {250, 300, 300, 1},
                  {100, 300, 800, 1}, // ovoid, opening
                  {80, 800, inf, 1},
                  {150, inf, inf, 0},
                  {100, inf, 250, -1},
                  {200, 250, 250, -1},
                  {90, 250, 600, -1},
                  {60, 600, 400, -1}, // ovoid, closing
                  {100, 400, inf, -1},
                  {200, inf, inf, 0}});
}

TEST(PlanQueries, ForwardThenInverseGivesBackStationAndOffsetOnEveryElement) {
    const Alignment a = everyKind();
    const double offsets[] = {-100, -37.5, -5, 0, 5, 42, 100};
    const double skews[] = {90, 60, 120, 45, 150};
    int checked = 0;
    double worst = 0, worstResidual = 0;
    for (std::size_t k = 0; k < a.elements().size(); ++k) {
        const Element& e = a.elements()[k];
        for (double f : {0.0, 1e-7, 0.13, 0.5, 0.77, 1 - 1e-7}) {
            const double d = e.start + f * e.length;
            for (double skew : skews) {
                for (double offset : offsets) {
                    const PlanPoint p = a.at(d, offset, skew);
                    const Feet feet = a.locate(p.point, 1000, skew);
                    ASSERT_FALSE(feet.feet.empty()) << k << " " << d << " " << offset << " " << skew;
                    const Foot* match = nullptr;
                    for (const Foot& foot : feet.feet)
                        if (std::abs(foot.distance - d) < 1e-3) match = &foot;
                    ASSERT_NE(match, nullptr) << k << " " << d << " " << offset << " " << skew;
                    EXPECT_NEAR(match->distance, d, 1e-6) << k << " " << offset << " " << skew;
                    EXPECT_NEAR(match->offset, offset, 1e-6) << k << " " << d << " " << skew;
                    EXPECT_LT(std::hypot(match->centre.x - p.centre.x, match->centre.y - p.centre.y), 1e-6);
                    worst =
                        std::max({worst, std::abs(match->distance - d), std::abs(match->offset - offset)});
                    worstResidual = std::max(worstResidual, match->residual);
                    // Close to the centre line the foot set out from is the nearest.
                    if (std::abs(offset) <= 5 && skew == 90) {
                        EXPECT_EQ(match, &feet.feet.front()) << k << " " << d;
                    }
                    ++checked;
                }
            }
        }
    }
    EXPECT_EQ(checked, 12 * 6 * 5 * 7);
    EXPECT_LT(worstResidual, 1e-8);
    std::printf("round trips: %d, largest difference %.3g m, largest residual %.3g m\n", checked, worst,
                worstResidual);
}

TEST(PlanQueries, AHairpinGivesAPointBetweenItsLegsTwoFeet) {
    // North 300 m, a half circle of radius 30 to the right, south 300 m.
    const Alignment a = chain({{300, inf, inf, 0}, {30 * kPi, 30, 30, 1}, {300, inf, inf, 0}}, {0, 0}, 0);
    const Point p{100, 30}; // midway between the legs
    const Feet near = a.locate(p, 100);
    ASSERT_EQ(near.feet.size(), 2u);
    EXPECT_FALSE(near.outside);
    EXPECT_NEAR(near.feet[0].distance, 100, 1e-9);
    EXPECT_NEAR(near.feet[0].offset, 30, 1e-9);
    EXPECT_NEAR(near.feet[1].distance, 300 + 30 * kPi + 200, 1e-9);
    EXPECT_NEAR(near.feet[1].offset, 30, 1e-9);
    EXPECT_EQ(near.feet[1].element, 2u);
    EXPECT_NEAR(near.feet[1].azimuth, 180, 1e-9);
    // The square at the top of the bend passes through the point too, 230 m away,
    // but beyond the bend's centre: there the point is farthest from the route, and
    // it is no foot, however far the reach.
    const Feet all = a.locate(p, 1000);
    ASSERT_EQ(all.feet.size(), 2u);
    for (const Foot& f : all.feet)
        EXPECT_NE(f.element, 1u);
    // Round trips from each leg: the point is found on its own leg first, and on
    // the other leg across the gap of 60 m.
    const double secondLeg = 300 + 30 * kPi;
    for (double d : {50.0, 250.0, secondLeg + 50, secondLeg + 290}) {
        const Point q = a.at(d, 12.5).point;
        const Feet f = a.locate(q, 100);
        ASSERT_GE(f.feet.size(), 2u) << d;
        EXPECT_NEAR(f.feet[0].distance, d, 1e-9);
        EXPECT_NEAR(f.feet[0].offset, 12.5, 1e-9);
        const double across = d < 300 ? secondLeg + (300 - d) : 300 - (d - secondLeg);
        EXPECT_NEAR(f.feet[1].distance, across, 1e-9) << d;
        EXPECT_NEAR(f.feet[1].offset, 60 - 12.5, 1e-9) << d;
    }
}

TEST(PlanQueries, ALoopGivesAPointNearItsCrossingEveryPass) {
    // A straight, then 400° of a circle of radius 50, then a straight: the last 40°
    // of the circle run over its first.
    const double r = 50, turn = 400 * kDeg;
    const Alignment a = chain({{100, inf, inf, 0}, {r * turn, r, r, -1}, {100, inf, inf, 0}}, {0, 0}, 0);
    const double d1 = 100 + r * 20 * kDeg; // 20° into the circle
    const double d2 = d1 + r * 2 * kPi;    // the same place, once round
    const Point p = a.at(d1, 3).point;
    const Feet f = a.locate(p, 20);
    ASSERT_EQ(f.feet.size(), 2u);
    const double first = std::min(f.feet[0].distance, f.feet[1].distance);
    const double second = std::max(f.feet[0].distance, f.feet[1].distance);
    EXPECT_NEAR(first, d1, 1e-9);
    EXPECT_NEAR(second, d2, 1e-9);
    EXPECT_NEAR(f.feet[0].offset, 3, 1e-9);
    EXPECT_NEAR(f.feet[1].offset, 3, 1e-9);
}

TEST(PlanQueries, APointBeyondAnEndIsOutsideWithTheNearerEnd) {
    const Alignment a = everyKind();
    const PlanPoint start = a.at(a.startDistance());
    const PlanPoint end = a.at(a.endDistance());
    const double t0 = start.azimuth * kDeg, t1 = end.azimuth * kDeg;
    const Point before{start.centre.x - 50 * std::cos(t0) - 10 * std::sin(t0),
                       start.centre.y - 50 * std::sin(t0) + 10 * std::cos(t0)};
    const Feet b = a.locate(before);
    ASSERT_TRUE(b.feet.empty());
    ASSERT_TRUE(b.outside);
    EXPECT_TRUE(b.outside->beforeStart);
    EXPECT_EQ(b.outside->distance, a.startDistance());
    EXPECT_NEAR(b.outside->beyond, 50, 1e-9);
    EXPECT_NEAR(b.outside->offset, 10, 1e-9); // to the right
    const Point after{end.centre.x + 25 * std::cos(t1) + 7 * std::sin(t1),
                      end.centre.y + 25 * std::sin(t1) - 7 * std::cos(t1)};
    const Feet e = a.locate(after);
    ASSERT_TRUE(e.feet.empty());
    ASSERT_TRUE(e.outside);
    EXPECT_FALSE(e.outside->beforeStart);
    EXPECT_EQ(e.outside->distance, a.endDistance());
    EXPECT_NEAR(e.outside->beyond, 25, 1e-9);
    EXPECT_NEAR(e.outside->offset, -7, 1e-9); // to the left
}

TEST(PlanQueries, APointJustPastTheEndOfABendingRoadIsOutsideThoughAFarLegIsSquareToIt) {
    // North 300 m from (0, 0), a half circle of radius 100 to the right (centre
    // (300, 100)), south 100 m: the end is (200, 200), heading south. A point 5 m
    // past the end, 2 m to its right (west), lies square to the first leg too, 198 m
    // off it at distance 195: the end is nearer, and the point is outside.
    const Alignment a = chain({{300, inf, inf, 0}, {100 * kPi, 100, 100, 1}, {100, inf, inf, 0}}, {0, 0}, 0);
    const Feet f = a.locate({195, 198});
    EXPECT_TRUE(f.feet.empty());
    ASSERT_TRUE(f.outside);
    EXPECT_FALSE(f.outside->beforeStart);
    EXPECT_EQ(f.outside->distance, a.endDistance());
    EXPECT_NEAR(f.outside->beyond, 5, 1e-9);
    EXPECT_NEAR(f.outside->offset, 2, 1e-9);
    // Nearer to the first leg than to the end: the foot on the leg stands.
    const Feet g = a.locate({100, 20});
    ASSERT_FALSE(g.feet.empty());
    EXPECT_FALSE(g.outside);
    EXPECT_NEAR(g.feet[0].distance, 100, 1e-9);
    EXPECT_NEAR(g.feet[0].offset, 20, 1e-9);
}

TEST(PlanQueries, AFarPointWidensTheReachUntilItHasAFoot) {
    const Alignment a = chain({{2000, inf, inf, 0}}, {0, 0}, 0);
    const Feet f = a.locate({700, -5000}, 100);
    ASSERT_EQ(f.feet.size(), 1u);
    EXPECT_NEAR(f.feet[0].distance, 700, 1e-9);
    EXPECT_NEAR(f.feet[0].offset, -5000, 1e-9);
}

TEST(PlanQueries, AJdTableKinkWithinAnArcSecondStillHasAFootOnItsOuterSide) {
    // JD1 lies 0.0002 m off the line from BP to EP (0.4″): a JD in line, no curve.
    JdTable t;
    t.rows.push_back({"BP", {0, 0}, StationValue{0, 0}, 0, 0, 0, 2});
    t.rows.push_back({"JD1", {100, 0.0002}, std::nullopt, 0, 0, 0, 3});
    t.rows.push_back({"EP", {200, 0}, std::nullopt, 0, 0, 0, 4});
    const Built<Alignment> b = Alignment::fromJdTable(t, Stationing());
    ASSERT_TRUE(b.ok());
    // On the outer side of the kink, 100 m off: between the two square lines.
    const Feet f = b.value->locate({100, 100});
    ASSERT_EQ(f.feet.size(), 1u);
    EXPECT_NEAR(f.feet[0].distance, 100, 1e-6);
    EXPECT_NEAR(f.feet[0].offset, 100, 1e-3);
    EXPECT_LT(f.feet[0].residual, 1e-3);
}

TEST(PlanQueries, StationsOutsideTheRouteAreRefusedNeverExtrapolated) {
    const Stationing s = Stationing::make(7000, EquationTable{{{7500, 7480, 0}}}).value.value();
    ElementTable t;
    t.rows.push_back({StationValue{7000, 0}, Point{0, 0}, 0.0, 1000, inf, inf, 0, 2});
    const Alignment a = *Alignment::fromElements(t, s).value;
    auto refusal = [&](double d) -> std::string {
        try {
            a.at(d);
        } catch (const OutOfRoute& e) {
            return e.what();
        }
        return "answered";
    };
    EXPECT_EQ(refusal(6999.99), "桩号 K6+999.990 在线路范围 K7+000.000～K7+980.000 之外");
    EXPECT_EQ(refusal(8000.5), "桩号 K7+980.500 在线路范围 K7+000.000～K7+980.000 之外");
    EXPECT_EQ(refusal(std::nan("")), "桩号不是数字");
    EXPECT_EQ(refusal(8000), "answered");
    EXPECT_EQ(refusal(8000 + 5e-7), "answered"); // the rounding of summed lengths
    EXPECT_EQ(a.at(8000 + 5e-7).centre.x, 1000);
    EXPECT_THROW(a.locate({std::nan(""), 0}), OutOfRoute);
    try {
        a.locate({10, 10}, 1000, 0.05);
        ADD_FAILURE() << "a skew along the tangent was answered";
    } catch (const OutOfRoute& e) {
        EXPECT_EQ(std::string(e.what()), "斜交角 0.0500° 与线路切线几乎平行，无法求垂足");
    }
}

} // namespace
} // namespace cheheng::route
