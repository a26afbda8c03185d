#pragma once
// Plane geometry of the horizontal alignment.
//
// x is the northing, y the easting, both in metres. An azimuth is in decimal
// degrees from north (+x) clockwise towards east (+y). Degree-radian conversions use
// kPi = 3.14159265358979, in the order each function states: the last digits of a
// logged result depend on it.
#include <optional>

namespace cheheng {

struct Point {
    double x = 0;
    double y = 0;
};

// Azimuth of the directed line from (x0, y0) to (x1, y1), in [0, 360), by the
// program's rule with exact comparisons:
//   y0 < y1: 90 - (atan((x0 - x1) / (y0 - y1)) / pi) * 180
//   y0 > y1: 270 - (atan((x0 - x1) / (y0 - y1)) / pi) * 180
//   y0 = y1: 0 when x0 < x1, 180 when x0 > x1.
// nullopt when the two points coincide: the line has no direction.
std::optional<double> lineAzimuth(double x0, double y0, double x1, double y1);

} // namespace cheheng
