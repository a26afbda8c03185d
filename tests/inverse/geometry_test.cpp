/*
 * Checks the plane geometry behind the inverse commands by calling the functions directly, without
 * a dialogue, and compares the command table with the expected names and functions. Points are x
 * north, y east, and azimuths are degrees clockwise from north, so a larger azimuth lies to the
 * right. lineAzimuth supplies the direction that the offset, foot and central angle functions
 * build on. Tests of lineAzimuth compare bit for bit, most others within a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/constants.h"
#include "horizontal/geometry.h"
#include "inverse/commands.h"
#include "inverse/curve_inverse.h"
#include "inverse/geometry.h"
#include "inverse/slope_staking.h"
#include "inverse/straight_inverse.h"

namespace cheheng {
namespace {

constexpr double kMetres = 1e-9;

// The azimuth is 90 or 270 less the arc tangent of dx / dy, by the sign of y: (100, 100) gives 90
// - 45 = 45 and (100, -100) gives 270 + 45 = 315. The expected values must be worked out in the
// same order of operations as the function, since EXPECT_EQ on doubles forgives no rounding.
TEST(LineAzimuthRule, TurnsTheArcTangentIntoDegreesInTheOrderAsked) {
    const Point points[] = {{100, 0},    {0, 100},     {-100, 0}, {0, -100},   {100, 100}, {-100, 100},
                            {100, -100}, {-100, -100}, {10, 3},   {-7.5, 2.5}, {3, -1e-9}, {1e6, 1}};
    for (const Point to : points) {
        const Point from{0, 0};
        const std::optional<double> divided = lineAzimuth(from, to, DegreeOrder::DivideByPiFirst);
        const std::optional<double> multiplied = lineAzimuth(from, to, DegreeOrder::TimesOneEightyFirst);
        ASSERT_TRUE(divided && multiplied);
        // Due north and due south have y = 0 and no quotient to compare; for them only the range
        // checks below apply.
        if (to.y != 0) {
            const double base = to.y > 0 ? 90 : 270;
            const double t = std::atan((0 - to.x) / (0 - to.y));
            EXPECT_EQ(*divided, base - (t / kPi) * 180) << to.x << "," << to.y;
            EXPECT_EQ(*multiplied, base - t * 180 / kPi) << to.x << "," << to.y;
        }
        EXPECT_GE(*multiplied, 0.0);
        // The point (3, -1e-9) is the tight case: a hair west of north, it must stay just under
        // 360.
        EXPECT_LT(*multiplied, 360.0);
    }
    // The two orders differ in the last bit for some lines.
    EXPECT_NE(lineAzimuth(Point{0, 0}, Point{10, 3}, DegreeOrder::TimesOneEightyFirst),
              lineAzimuth(Point{0, 0}, Point{10, 3}, DegreeOrder::DivideByPiFirst));
    // Coinciding points have no direction, so callers must test the result before using it.
    EXPECT_EQ(lineAzimuth(Point{5, 7}, Point{5, 7}, DegreeOrder::TimesOneEightyFirst), std::nullopt);
}

TEST(OffsetFromLine, TheSideWordIsRightAndTheDistanceNeverNegativeWhateverTheAzimuths) {
    // A point 10 m off a line at every line azimuth and every angle from it, ahead
    // and behind: side and magnitudes from the plane, not from the azimuth values.
    for (double lineAz = 0; lineAz < 360; lineAz += 15) {
        for (double turn = -165; turn <= 165; turn += 30) { // turn > 0: clockwise, on the right
            const double pointAz = std::fmod(lineAz + turn + 360, 360);
            const double rad = pointAz * kPi / 180;
            const Point surveyed{20 * std::cos(rad), 20 * std::sin(rad)};
            const LineOffset at = offsetFromLine({0, 0}, surveyed, lineAz, pointAz);
            EXPECT_EQ(at.side, turn > 0 ? SideOfLine::Right : SideOfLine::Left) << lineAz << " " << turn;
            EXPECT_NEAR(at.offset, 20 * std::fabs(std::sin(turn * kPi / 180)), kMetres);
            // along keeps its sign: with the point 20 m from the start, a turn of 45 gives 14.142
            // and a turn of 135 gives -14.142, behind the start.
            EXPECT_NEAR(at.along, 20 * std::cos(turn * kPi / 180), kMetres);
        }
    }
    EXPECT_EQ(offsetFromLine({0, 0}, {30, 0}, 0, 0).side, SideOfLine::On);
}

TEST(CurveGeometry, CentreAngleArcAndRadialDistance) {
    const Point right = curveCentre({0, 0}, 100, 0, Turn::Clockwise);
    const Point left = curveCentre({0, 0}, 100, 0, Turn::Anticlockwise);
    EXPECT_NEAR(right.x, 0, kMetres);
    EXPECT_NEAR(right.y, 100, kMetres);
    EXPECT_NEAR(left.x, 0, kMetres);
    EXPECT_NEAR(left.y, -100, kMetres);
    const Point ne = curveCentre({1000, 2000}, 200, 45, Turn::Clockwise);
    EXPECT_NEAR(ne.x, 1000 - 200 * std::sqrt(0.5), kMetres);
    EXPECT_NEAR(ne.y, 2000 + 200 * std::sqrt(0.5), kMetres);

    // One correction each way, no more.
    EXPECT_EQ(centralAngle(0, 300, Turn::Clockwise), 30.0);
    EXPECT_EQ(centralAngle(0, 250, Turn::Clockwise), 340.0);
    // From the centre the start of a right-hand curve lies at azimuth - 90, so the angle is 200 -
    // (-500 - 90) = 790. One full circle comes off and 430 remains, still above 360.
    EXPECT_EQ(centralAngle(-500, 200, Turn::Clockwise), 430.0);
    EXPECT_EQ(centralAngle(0, 60, Turn::Anticlockwise), 30.0);
    EXPECT_EQ(centralAngle(0, 100, Turn::Anticlockwise), 350.0);
    // Turning left the start lies at azimuth + 90: 300 + 90 + 200 = 590, less one circle.
    EXPECT_EQ(centralAngle(300, -200, Turn::Anticlockwise), 590.0 - 360.0);

    EXPECT_NEAR(arcLength(30, 100), 52.35987755983, 1e-9);
    // A full 360 degrees gives the whole circumference, not 0.
    EXPECT_NEAR(arcLength(360, 100), 2 * kPi * 100, 1e-9);
    EXPECT_NEAR(radialDistance({0, 100}, {0, 205}, 100), 5, kMetres);
    // At the centre the distance is minus the radius, the lowest value it can take.
    EXPECT_NEAR(radialDistance({0, 100}, {0, 100}, 100), -100, kMetres);
}

TEST(SlopeGeometry, CatchPointFootAndDesignElevation) {
    // Both lengths are laid off along the one azimuth: 7.5 + 6 = 13.5 due east of y = 50.
    const Point p = catchPoint({100, 50}, 90, 7.5, 6);
    EXPECT_NEAR(p.x, 100, kMetres);
    EXPECT_NEAR(p.y, 63.5, kMetres);

    // Mirror images across the line and behind the start give the same magnitudes.
    const Point mirrors[] = {{30, 12}, {30, -12}, {-30, 12}, {-30, -12}};
    // Unlike offsetFromLine, footOnStraight gives along without a sign, so its result alone does
    // not tell a point behind the start from one ahead.
    for (const Point m : mirrors) {
        const double az = *lineAzimuth(Point{0, 0}, m, DegreeOrder::TimesOneEightyFirst);
        const FootOnStraight foot = footOnStraight({0, 0}, m, 0, az);
        EXPECT_NEAR(foot.across, 12, kMetres);
        EXPECT_NEAR(foot.along, 30, kMetres);
        EXPECT_NEAR(foot.distance, std::sqrt(30.0 * 30 + 12 * 12), kMetres);
    }

    // Continuous at the edge, the cross slope inside it, the side slope beyond.
    EXPECT_EQ(slopeDesignElevation(7.5, 7.5, 50.15, 0.5, 0.02), 50.15);
    // Beyond the edge: 50.15 + (12 - 7.5) * 0.5 = 52.4.
    EXPECT_NEAR(slopeDesignElevation(12, 7.5, 50.15, 0.5, 0.02), 52.4, kMetres);
    // Inside, the height is reckoned from the edge inwards: 50.15 + (7.5 - 5) * 0.02 = 50.2.
    EXPECT_NEAR(slopeDesignElevation(5, 7.5, 50.15, 0.5, 0.02), 50.2, kMetres);
    EXPECT_NEAR(slopeDesignElevation(0, 7.5, 50.15, -0.5, -0.02), 50.0, kMetres);
}

TEST(InverseCommands, RegisterEachCommandByItsButtonName) {
    const std::pair<std::string, CommandFn> expected[] = {{"zxbpfy1", zxbpfy1},
                                                          {"zxbpfy2", zxbpfy2},
                                                          {"yqxbpfy", yqxbpfy},
                                                          {"zxbxzbfs", zxbxzbfs},
                                                          {"yqxzbfs", yqxzbfs}};
    std::vector<std::pair<std::string, CommandFn>> registered;
    for (const Command& command : inverseCommands())
        registered.emplace_back(command.name, command.run);
    // Comparing whole vectors pins the order and the number of commands as well as each pairing of
    // name and function. The parentheses matter: with braces std::vector would hold the two
    // pointers themselves.
    EXPECT_EQ(registered, std::vector(std::begin(expected), std::end(expected)));
}

} // namespace
} // namespace cheheng
