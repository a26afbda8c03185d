/*
 * Checks the geometry of straights, circular curves and transition curves without a dialogue. For
 * each kind a centre-line point is computed from the element and a station, then handed to the
 * matching side function with a side and a width, so an error in the first step carries into the
 * second. Textbook cases compare rounded text; the others compare with points built by hand or
 * from separate trigonometry. x counts north, y east, and azimuths run clockwise from north in
 * degrees.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <tuple>

#include "core/number_text.h"
#include "horizontal/geometry.h"

namespace cheheng {
namespace {

// Tight enough to expose a wrong formula, yet wide enough for rounding: doubles of a few thousand
// are spaced about 5e-13 apart.
constexpr double kM = 1e-9;   // metres
constexpr double kDeg = 1e-9; // degrees
const double kRoot3 = std::sqrt(3.0);

// Direction of an azimuth by the true pi: an independent check on the program's
// 15-digit conversions, which differ from it far below the tolerance.
Point unit(double azimuthDeg) {
    // x takes the cosine and y the sine because azimuth 0 points along x: 90 gives (0, 1), which
    // is east.
    const double rad = azimuthDeg * std::numbers::pi / 180;
    return {std::cos(rad), std::sin(rad)};
}

double distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// A macro rather than a function, so that a failure is reported at the line of the caller. The
// point is evaluated once into a local, and the do-while lets the whole act as one statement.
#define EXPECT_POINT(actual, ex, ey)                                                                         \
    do {                                                                                                     \
        const Point actual_ = (actual);                                                                      \
        EXPECT_NEAR(actual_.x, (ex), kM);                                                                    \
        EXPECT_NEAR(actual_.y, (ey), kM);                                                                    \
    } while (0)

TEST(StraightGeometry, LaysTheStationAlongTheLineAndTheSideAtRightAngles) {
    struct Case {
        double azimuth, station;
        Side side;
        double width;
        Point centre, edge;
    };
    // Start (10, 20) at station 100. Looking north the left is west; looking east
    // the left is north; looking 210 (south-south-west) the left is 120.
    const Case cases[] = {
        {0, 130, Side::Left, 5, {40, 20}, {40, 15}},
        {0, 130, Side::Right, 5, {40, 20}, {40, 25}},
        {90, 130, Side::Left, 5, {10, 50}, {15, 50}},
        {90, 130, Side::Right, 5, {10, 50}, {5, 50}},
        {90, 130, Side::Right, -5, {10, 50}, {15, 50}}, // a negative width crosses over
        {210, 70, Side::Left, 5, {10 + 15 * kRoot3, 35}, {7.5 + 15 * kRoot3, 35 + 2.5 * kRoot3}}, // behind
        {210, 100, Side::Right, 4, {10, 20}, {10 + 2, 20 - 2 * kRoot3}},                          // the start
        {315, 100 + 10 * std::numbers::sqrt2, Side::Left, std::numbers::sqrt2, {20, 10}, {19, 9}},
    };
    for (const Case& k : cases) {
        const Straight line{{10, 20}, 100, k.azimuth};
        const StraightPoint at = straightCentre(line, k.station);
        SCOPED_TRACE(testing::Message() << "azimuth " << k.azimuth << " station " << k.station);
        // The length keeps its sign: station 70 gives -30, which is what puts the point behind the
        // start.
        EXPECT_DOUBLE_EQ(at.l, k.station - 100);
        EXPECT_POINT(at.point, k.centre.x, k.centre.y);
        EXPECT_POINT(straightSide(line, at.point, k.side, k.width), k.edge.x, k.edge.y);
    }
}

TEST(StraightGeometry, GivesTheTextbookStraight) {
    const Straight line{{0, 0}, 100, *lineAzimuth(0, 0, 100, 100)};
    const StraightPoint at = straightCentre(line, 150);
    EXPECT_EQ(at.l, 50);
    EXPECT_EQ(fixed3(at.point.x) + "," + fixed3(at.point.y), "35.355,35.355");
    // Left of azimuth 45 is -45, so 5 m add 3.536 to x and take 3.536 from y: 38.891 and 31.820.
    // The right point has the two swapped.
    const Point left = straightSide(line, at.point, Side::Left, 5);
    const Point right = straightSide(line, at.point, Side::Right, 5);
    EXPECT_EQ(fixed3(left.x) + "," + fixed3(left.y), "38.891,31.820");
    EXPECT_EQ(fixed3(right.x) + "," + fixed3(right.y), "31.820,38.891");
}

// The two senses mirror each other across the x axis. The left point of one curve is therefore the
// right point of the other with y negated, as in 45.545,16.630 and 45.545,-16.630.
TEST(CircularGeometry, GivesTheTextbookCurveBothWaysAndBothSides) {
    struct Case {
        Turn turn;
        const char *x, *y, *g, *left, *right;
    };
    const Case cases[] = {
        {Turn::Clockwise, "47.943", "12.242", "151.352110", "50.340,7.854", "45.545,16.630"},
        {Turn::Anticlockwise, "47.943", "-12.242", "28.647890", "45.545,-16.630", "50.340,-7.854"},
    };
    for (const Case& k : cases) {
        // Two different values are 100 here: the start station comes second, then the azimuth 0,
        // then the radius.
        const CircularCurve curve{{0, 0}, 100, 0, 100, k.turn};
        const ArcPoint at = circularCentre(curve, 150);
        EXPECT_EQ(at.l, 50);
        EXPECT_EQ(fixed6(at.angleDeg), "28.647890");
        EXPECT_EQ(fixed3(at.chord), "49.481");
        EXPECT_EQ(fixed3(at.point.x), k.x);
        EXPECT_EQ(fixed3(at.point.y), k.y);
        const ArcSidePoint left = circularSide(curve, at, Side::Left, 5);
        const ArcSidePoint right = circularSide(curve, at, Side::Right, 5);
        EXPECT_EQ(fixed6(left.g), k.g);
        // Exact equality, because the working angle comes from the curve and the point and the
        // side has no part in it.
        EXPECT_EQ(right.g, left.g);
        EXPECT_EQ(fixed3(left.point.x) + "," + fixed3(left.point.y), k.left);
        EXPECT_EQ(fixed3(right.point.x) + "," + fixed3(right.point.y), k.right);
    }
}

// Against the circle itself: the centre lies r to the right of the start tangent
// for a clockwise curve and to the left for an anticlockwise one; the point lies on
// the circle, l / r radians round from the start in the turning sense; the side
// points lie on the same radius, the left one outside a clockwise curve and inside
// an anticlockwise one.
TEST(CircularGeometry, StaysOnTheCircleInEveryQuadrantAheadAndBehind) {
    const Point start{3000, -2000};
    const double width = 7.5;
    for (double azimuth : {0.0, 57.5, 123.456789, 250.0, 341.25})
        for (Turn turn : {Turn::Clockwise, Turn::Anticlockwise})
            for (double station : {1000.0, 1000.001, 1180.5, 640.0}) {
                SCOPED_TRACE(testing::Message() << "azimuth " << azimuth << " turn " << static_cast<int>(turn)
                                                << " station " << station);
                const double r = 450;
                const CircularCurve curve{start, 1000, azimuth, r, turn};
                const double sense = turn == Turn::Clockwise ? 1 : -1;
                // The centre lies square to the start tangent, at azimuth + 90 for a clockwise
                // curve and azimuth - 90 for an anticlockwise one.
                const Point toCentre = unit(azimuth + sense * 90);
                const Point centre{start.x + r * toCentre.x, start.y + r * toCentre.y};
                const ArcPoint at = circularCentre(curve, station);
                const double turned = (station - 1000) / r * 180 / std::numbers::pi;
                EXPECT_NEAR(at.angleDeg, turned, kDeg);
                EXPECT_NEAR(distance(at.point, centre), r, kM);
                // Seen from the centre the start lies opposite to toCentre, hence the 180, and the
                // point has moved on by the turned angle. For azimuth 0, clockwise, station
                // 1180.5: 90 + 180 + 22.98 = 292.98, north-west of a centre that lies east.
                const Point radial = unit(azimuth + sense * 90 + 180 + sense * turned);
                EXPECT_POINT(at.point, centre.x + r * radial.x, centre.y + r * radial.y);
                const Point left = circularSide(curve, at, Side::Left, width).point;
                const Point right = circularSide(curve, at, Side::Right, width).point;
                const double outside = r + width, inside = r - width;
                // Distance from the centre alone would not show a point shifted along the circle,
                // so the distance from the centre-line point is checked too. Both together force
                // the offset onto the radius.
                EXPECT_NEAR(distance(left, centre), turn == Turn::Clockwise ? outside : inside, kM);
                EXPECT_NEAR(distance(right, centre), turn == Turn::Clockwise ? inside : outside, kM);
                EXPECT_NEAR(distance(left, at.point), width, kM);
                EXPECT_NEAR(distance(right, at.point), width, kM);
            }
}

TEST(CircularGeometry, GivesTheStartPointAtTheStartStation) {
    for (Turn turn : {Turn::Clockwise, Turn::Anticlockwise}) {
        const CircularCurve curve{{12.5, -7.25}, 300, 200, 80, turn};
        const ArcPoint at = circularCentre(curve, 300);
        // The chord is exactly 0 and has no direction of its own, yet the side points below must
        // still be square to the tangent, and the same for both senses.
        EXPECT_EQ(at.chord, 0);
        EXPECT_POINT(at.point, 12.5, -7.25);
        // On the normal of the start tangent (200): the left at 110, the right at 290.
        EXPECT_POINT(circularSide(curve, at, Side::Left, 4).point, 12.5 + 4 * unit(110).x,
                     -7.25 + 4 * unit(110).y);
        EXPECT_POINT(circularSide(curve, at, Side::Right, 4).point, 12.5 + 4 * unit(290).x,
                     -7.25 + 4 * unit(290).y);
    }
}

TEST(TransitionGeometry, GivesTheTextbookClothoidBothWaysAndBothSides) {
    struct Case {
        Turn turn;
        double station;
        const char *point, *left, *right;
    };
    const Case cases[] = {
        {Turn::Clockwise, 1150, "1084.850,2052.835", "1087.770,2048.776", "1081.931,2056.894"},
        {Turn::Anticlockwise, 1150, "1088.181,2047.065", "1090.237,2042.507", "1086.126,2051.623"},
        {Turn::Clockwise, 950, "1084.850,2052.835", "1087.770,2048.776", "1081.931,2056.894"},
        {Turn::Anticlockwise, 950, "1088.181,2047.065", "1090.237,2042.507", "1086.126,2051.623"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "station " << k.station << " turn " << static_cast<int>(k.turn));
        // The azimuth is 30, and the remaining two numbers enter the formulas as the product 100 *
        // 500 = 50000.
        const TransitionCurve curve{{1000, 2000}, 1050, 30, 100, 500, k.turn};
        const TransitionPoint at = transitionCentre(curve, k.station);
        // Station 950 gives 100 and not -100, unlike the signed length of straight and circular
        // curve. Stations equally far on either side of 1050 therefore yield the same points, as
        // the table expects.
        EXPECT_EQ(at.l, 100);
        // Along the tangent the series gives l - l^5 / (40 * 50000²) = 100 - 0.1 = 99.9.
        EXPECT_NEAR(at.u, 99.9, kM);
        // Across the tangent it gives l³ / (6 * 50000) - l^7 / (336 * 50000³) = 3.333333 -
        // 0.002381.
        EXPECT_NEAR(at.v, 10.0 / 3 - 1.0 / 420, kM);
        EXPECT_EQ(fixed6(at.v), "3.330952");
        // The tangent has turned by l² / (2 * 50000) = 0.1 radian, or 5.729578 degrees.
        EXPECT_EQ(fixed6(transitionDeflectionDeg(curve, at.l)), "5.729578");
        EXPECT_EQ(fixed3(at.point.x) + "," + fixed3(at.point.y), k.point);
        const Point left = transitionSide(curve, at, Side::Left, 5);
        const Point right = transitionSide(curve, at, Side::Right, 5);
        EXPECT_EQ(fixed3(left.x) + "," + fixed3(left.y), k.left);
        EXPECT_EQ(fixed3(right.x) + "," + fixed3(right.y), k.right);
    }
}

// The two turning senses are mirror images across the start tangent, the offset
// v lying to the right of it for a clockwise curve; side points lie at the width
// from the centre-line point, the left one to the left of the tangent there.
TEST(TransitionGeometry, TurnsToTheRightSideOfTheTangentAndOffsetsOnTheNormal) {
    for (double azimuth : {0.0, 75.0, 190.0, 287.654321}) {
        SCOPED_TRACE(testing::Message() << "azimuth " << azimuth);
        const Point start{-500, 800};
        const TransitionCurve right{start, 200, azimuth, 120, 350, Turn::Clockwise};
        TransitionCurve left = right;
        // Everything but the turning sense is shared, so any difference between the two results
        // comes from the sense.
        left.turn = Turn::Anticlockwise;
        const TransitionPoint cw = transitionCentre(right, 290);
        const TransitionPoint acw = transitionCentre(left, 290);
        const Point ahead = unit(azimuth), toRight = unit(azimuth + 90);
        // Rebuilds the point from its own u and v, so this checks the rotation into the grid and
        // the sign of the offset, not the series behind u and v.
        EXPECT_POINT(cw.point, start.x + cw.u * ahead.x + cw.v * toRight.x,
                     start.y + cw.u * ahead.y + cw.v * toRight.y);
        EXPECT_POINT(acw.point, start.x + acw.u * ahead.x - acw.v * toRight.x,
                     start.y + acw.u * ahead.y - acw.v * toRight.y);
        for (const auto& [curve, at, sense] : {std::tuple{right, cw, 1.0}, std::tuple{left, acw, -1.0}}) {
            // 8100 / 84000 = 0.0964 radian, about 5.52 degrees. The offset must be square to the
            // tangent at the point, not to the start tangent; at 6 m the difference is over half a
            // metre, far beyond the tolerance.
            const double l = 290 - 200, turned = l * l / (2 * 350 * 120) * 180 / std::numbers::pi;
            const double tangent = azimuth + sense * turned;
            const Point normalLeft = unit(tangent - 90);
            EXPECT_POINT(transitionSide(curve, at, Side::Left, 6), at.point.x + 6 * normalLeft.x,
                         at.point.y + 6 * normalLeft.y);
            EXPECT_POINT(transitionSide(curve, at, Side::Right, 6), at.point.x - 6 * normalLeft.x,
                         at.point.y - 6 * normalLeft.y);
        }
    }
}

TEST(TransitionGeometry, GivesTheStartPointAtTheStartStationWithSidesSquareToTheTangent) {
    const TransitionCurve curve{{1000, 2000}, 1050, 30, 100, 500, Turn::Clockwise};
    const TransitionPoint at = transitionCentre(curve, 1050);
    EXPECT_EQ(at.l, 0);
    EXPECT_POINT(at.point, 1000, 2000);
    // Nothing has turned yet, so the left lies at 30 - 90 = -60: 5 cos(-60) = 2.5 in x and 5
    // sin(-60) = -2.5 √3 in y.
    EXPECT_POINT(transitionSide(curve, at, Side::Left, 5), 1002.5, 2000 - 2.5 * kRoot3);
    EXPECT_POINT(transitionSide(curve, at, Side::Right, 5), 997.5, 2000 + 2.5 * kRoot3);
}

} // namespace
} // namespace cheheng
