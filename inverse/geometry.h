#pragma once
// Plane geometry of the inverse positions and slope staking.
//
// The conventions of horizontal/geometry.h: x is the northing, y the easting, in
// metres; an azimuth is in decimal degrees from north (+x) clockwise towards east
// (+y). Left and right are as seen looking along the line (towards rising
// stations). Degrees become radians as a * pi / 180 throughout, with
// kPi = 3.14159265358979: the last digits of a logged result depend on the order.
#include <optional>

#include "horizontal/geometry.h"

namespace cheheng {

// sqrt((a.x - b.x)^2 + (a.y - b.y)^2).
double distanceBetween(Point a, Point b);

// The side of a surveyed point, looking along the line; On when it lies on it.
enum class SideOfLine { Left, On, Right };

// A surveyed point against a straight through `start`.
struct LineOffset {
    double along = 0;  // from the start to the foot of the point, negative behind the start
    double offset = 0; // from the line to the point, never negative
    SideOfLine side = SideOfLine::On;
};

// From the line's azimuth and the azimuth from the start to the point (both in
// [0, 360)): with D = |point - line|, the angle between them is A = D, or 360 - D
// when D > 180 (the two directions lie across the 0/360 seam). The point lies on
// the right when it is clockwise of the line by A, on the left when
// anticlockwise, on the line ("On") when the azimuths are equal.
// along = dist * cos(A * pi / 180), offset = dist * sin(A * pi / 180), dist the
// distance from the start to the point.
LineOffset offsetFromLine(Point start, Point surveyed, double lineAzimuth, double pointAzimuth);

// Centre of the circle of radius `radius` through `start` whose tangent there has
// the azimuth `startAzimuth`: start + radius * (cos b, sin b) with
// b = (startAzimuth + 90) * pi / 180 turning clockwise (centre on the right) and
// b = (startAzimuth + 90 + 180) * pi / 180 anticlockwise (centre on the left).
Point curveCentre(Point start, double radius, double startAzimuth, Turn turn);

// Central angle in degrees from the curve start to the radius with the azimuth
// `centreAzimuth` (from the centre to the point): 90 - startAzimuth + centreAzimuth
// clockwise, 90 + startAzimuth - centreAzimuth anticlockwise; then once each, in
// this order, 360 off above 360 and 360 on below 0. A point before the curve start
// gives an angle just under 360.
double centralAngle(double startAzimuth, double centreAzimuth, Turn turn);

// Arc length of a central angle in degrees: angle / 360 * 2 * pi * radius.
double arcLength(double centralAngle, double radius);

// Distance of a point from the circle, measured along the radius: positive
// outside, negative inside.
double radialDistance(Point centre, Point surveyed, double radius);

// The point at width + distance from `centre` along `azimuth`:
// centre + (width + distance) * (cos(azimuth * pi / 180), sin(azimuth * pi / 180)).
Point catchPoint(Point centre, double azimuth, double width, double distance);

// A surveyed point against a straight, as magnitudes: the side plays no part and a
// point behind the start is taken as its mirror image ahead of it.
struct FootOnStraight {
    double distance = 0; // from the start to the point
    double across = 0;   // distance * |sin(D * pi / 180)|, D = |pointAzimuth - lineAzimuth|
    double along = 0;    // distance * |cos(D * pi / 180)|
};

FootOnStraight footOnStraight(Point start, Point surveyed, double lineAzimuth, double pointAzimuth);

// Design elevation at `across` metres from the centre line, from the edge at
// `width` with the elevation `edgeElevation`: beyond the edge (across > width) on
// the side slope, edge + slope * (across - width); on the road surface
// (across <= width), edge + crossSlope * (width - across).
double slopeDesignElevation(double across, double width, double edgeElevation, double slope,
                            double crossSlope);

} // namespace cheheng
