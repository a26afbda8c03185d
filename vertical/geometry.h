#pragma once
// Elevations of the vertical alignment.
//
// Stations, lengths and elevations in metres. A grade is a ratio, rise per metre
// of station. Degree-radian conversions use kPi = 3.14159265358979 as
// (value / 180) * pi and (value / pi) * 180, in the order each function states:
// the last digits of a logged result depend on it.

namespace cheheng {

enum class GradeDirection { Up = 1, Down = 2 };

// Centre-line elevation on a constant grade, `along` metres from the start
// station (negative behind it): h + along * grade going up, h - along * grade
// going down. A negative grade is used with its sign.
double gradeLineElevation(double startElevation, double along, double grade, GradeDirection direction);

// The grade angle that the grade-line edge elevation leaves in q:
// atan(|(grade / 180) * pi|), in radians as atan gives it.
double gradeAngle(double grade);

// The grade factor of the grade-line edge elevation: 1 / cos((angle / 180) * pi)
// with the angle of gradeAngle. It exceeds 1 by less than 5E-8 for grades up to
// 1, so the edge elevation equals (z - e) - c * f to the printed decimals.
double gradeFactor(double gradeAngle);

// Elevation of an edge stake: (centre - down * factor) - width * crossSlope.
// The vertical curve uses it with the factor 1, which leaves `down` exact.
double edgeStakeElevation(double centre, double down, double width, double crossSlope, double factor = 1);

enum class CurveType { Crest = 1, Sag = 2 };

// A vertical curve: the circular arc of radius r2 (an exact circle, not a
// parabola) joining a first grade i0 to a second grade i at the grade-change point.
struct VerticalCurve {
    double firstAngle = 0;   // alpha1 = (atan(i0) / pi) * 180, degrees
    double tangent = 0;      // T = r2 * tan(((|omega| / 180) * pi) / 2), omega = alpha2 - alpha1
    double arc = 0;          // L = r2 * (pi * (2 * (|omega| / 360)))
    double centreOffset = 0; // d = r2 * sin((alpha1 / 180) * pi)
};

VerticalCurve verticalCurve(double firstGrade, double secondGrade, double radius);

// Centre-line elevation at `station` on the circle of the curve. The circle
// touches the first grade at the start of the curve, station s0 = m - T and
// elevation h - T * sin(alpha1); xs = station - s0.
//   crest: (h - T * sin(alpha1) - r2 * cos(alpha1)) + sqrt(|r2^2 - (d - xs)^2|)
//   sag:   (h - T * sin(alpha1) + r2 * cos(alpha1)) - sqrt(|r2^2 - (xs + d)^2|)
// The root of the absolute value gives a number for every station: before the
// curve and beyond it the circle is followed, not the grades. Crest or sag is
// the caller's choice whatever the two grades.
double verticalCurveElevation(const VerticalCurve& curve, double radius, double changeStation,
                              double changeElevation, double station, CurveType type);

} // namespace cheheng
