/*
 * Plain arithmetic on its arguments, with no prompts and no stored state. verticalCurve derives
 * the lengths and the angle that verticalCurveElevation then reads for a station, so both calls
 * need the same radius.
 */
#include "geometry.h"

#include <cmath>

#include "core/constants.h"

namespace cheheng {

double gradeLineElevation(double startElevation, double along, double grade, GradeDirection direction) {
    if (direction == GradeDirection::Up) return startElevation + along * grade;
    return startElevation - along * grade;
}

double gradeAngle(double grade) {
    // The absolute value gives a falling grade the same angle as a rising one.
    return std::atan(std::fabs((grade / 180) * kPi));
}

double gradeFactor(double gradeAngle) {
    return 1 / std::cos((gradeAngle / 180) * kPi);
}

double edgeStakeElevation(double centre, double down, double width, double crossSlope, double factor) {
    return (centre - down * factor) - width * crossSlope;
}

VerticalCurve verticalCurve(double firstGrade, double secondGrade, double radius) {
    const double alpha1 = (std::atan(firstGrade) / kPi) * 180;
    const double alpha2 = (std::atan(secondGrade) / kPi) * 180;
    const double omega = alpha2 - alpha1;
    VerticalCurve curve;
    curve.firstAngle = alpha1;
    curve.tangent = radius * std::tan(((std::fabs(omega) / 180) * kPi) / 2);
    curve.arc = radius * (kPi * (2 * (std::fabs(omega) / 360)));
    // Carries the sign of the first grade: 99.980 for 0.02 with radius 5000, negative for a
    // falling grade.
    curve.centreOffset = radius * std::sin((alpha1 / 180) * kPi);
    return curve;
}

double verticalCurveElevation(const VerticalCurve& curve, double radius, double changeStation,
                              double changeElevation, double station, CurveType type) {
    const double t = curve.tangent, d = curve.centreOffset;
    const double s0 = changeStation - t;
    const double xs = station - s0;
    const double sinA = std::sin((curve.firstAngle / 180) * kPi);
    const double cosA = std::cos((curve.firstAngle / 180) * kPi);
    // At xs = 0 the root equals radius * cosA, because d = radius * sinA. The radius terms then
    // cancel and leave changeElevation - t * sinA for both types.
    if (type == CurveType::Crest)
        return (changeElevation - t * sinA - radius * cosA) +
               std::sqrt(std::fabs(radius * radius - (d - xs) * (d - xs)));
    return (changeElevation - t * sinA + radius * cosA) -
           std::sqrt(std::fabs(radius * radius - (xs + d) * (xs + d)));
}

} // namespace cheheng
