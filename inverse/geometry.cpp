/*
 * Relates surveyed points to straights and circles, and derives staking positions and design
 * elevations from the result. Positions come from a distance and an azimuth difference, so the
 * callers supply azimuths already worked out. For a circle, the centre is found first, then the
 * azimuth from it to the point gives the central angle, and that the arc length.
 */
#include "geometry.h"

#include <cmath>

#include "core/constants.h"

namespace cheheng {
namespace {

double toRadians(double degrees) {
    return degrees * kPi / 180;
}

} // namespace

double distanceBetween(Point a, Point b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

LineOffset offsetFromLine(Point start, Point surveyed, double lineAzimuth, double pointAzimuth) {
    // With the line at 350 and the point at 10, d is 340, so the angle becomes 20 and the point
    // lies on the right although its azimuth is the smaller number.
    const double d = std::fabs(pointAzimuth - lineAzimuth);
    LineOffset out;
    double angle = d;
    if (d > 180) {
        // Across the seam: the smaller angle is 360 - D, on the other side.
        angle = 360 - d;
        out.side = pointAzimuth > lineAzimuth ? SideOfLine::Left : SideOfLine::Right;
    } else {
        out.side = pointAzimuth < lineAzimuth   ? SideOfLine::Left
                   : pointAzimuth > lineAzimuth ? SideOfLine::Right
                                                : SideOfLine::On;
    }
    const double dist = distanceBetween(start, surveyed);
    // An angle above 90 has a negative cosine, which marks a point behind the start.
    out.along = dist * std::cos(toRadians(angle));
    out.offset = dist * std::sin(toRadians(angle));
    return out;
}

Point curveCentre(Point start, double radius, double startAzimuth, Turn turn) {
    const double towardsCentre = turn == Turn::Clockwise ? startAzimuth + 90 : startAzimuth + 90 + 180;
    return {start.x + radius * std::cos(toRadians(towardsCentre)),
            start.y + radius * std::sin(toRadians(towardsCentre))};
}

double centralAngle(double startAzimuth, double centreAzimuth, Turn turn) {
    // Turning clockwise, the start is seen from the centre at startAzimuth - 90, anticlockwise at
    // startAzimuth + 90; the angle is measured from there. Clockwise with start 10 and centre
    // azimuth 300, the sum is 380 and becomes 20.
    double angle =
        turn == Turn::Clockwise ? 90 - startAzimuth + centreAzimuth : 90 + startAzimuth - centreAzimuth;
    // With both azimuths in [0, 360) the sum lies between -270 and 450, so one correction is
    // enough.
    if (angle > 360) angle = angle - 360;
    if (angle < 0) angle = angle + 360;
    return angle;
}

double arcLength(double centralAngle, double radius) {
    return centralAngle / 360 * 2 * kPi * radius;
}

double radialDistance(Point centre, Point surveyed, double radius) {
    return distanceBetween(centre, surveyed) - radius;
}

Point catchPoint(Point centre, double azimuth, double width, double distance) {
    return {centre.x + (width + distance) * std::cos(toRadians(azimuth)),
            centre.y + (width + distance) * std::sin(toRadians(azimuth))};
}

FootOnStraight footOnStraight(Point start, Point surveyed, double lineAzimuth, double pointAzimuth) {
    const double angle = std::fabs(pointAzimuth - lineAzimuth);
    FootOnStraight out;
    out.distance = distanceBetween(start, surveyed);
    out.across = out.distance * std::fabs(std::sin(toRadians(angle)));
    out.along = out.distance * std::fabs(std::cos(toRadians(angle)));
    return out;
}

double slopeDesignElevation(double across, double width, double edgeElevation, double slope,
                            double crossSlope) {
    // Both formulas give the edge elevation at across = width, so the profile has no step. With
    // width 10, edge 100 and slope -0.5, 14 m out gives 98; with cross slope 0.02, 4 m out gives
    // 100.12.
    if (across > width) return edgeElevation + slope * (across - width);
    return edgeElevation + crossSlope * (width - across);
}

} // namespace cheheng
