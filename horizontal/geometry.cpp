/*
 * Turns stations into plan coordinates for straights, circular arcs and transitions, using pure
 * functions without shared state. For each element a centre function comes first, and its result
 * is passed to the matching side function together with the same element. The arc and transition
 * side functions reuse the angle or distance found by the centre step, so both results must belong
 * to one station. A zero radius or length is not tested here and has to be excluded by the caller.
 */
#include "geometry.h"

#include <cmath>

#include "core/constants.h"

namespace cheheng {

namespace {

double degrees(double radians, DegreeOrder order) {
    if (order == DegreeOrder::DivideByPiFirst) return (radians / kPi) * 180;
    return radians * 180 / kPi;
}

} // namespace

std::optional<double> lineAzimuth(Point from, Point to, DegreeOrder order) {
    // The arc tangent spans only -90 to 90, so the order of the eastings picks the half circle.
    // From (0, 0) to (1, 1) the quotient is 1 and the result 90 - 45 = 45; to (1, -1) it is -1 and
    // the result 270 + 45 = 315.
    if (from.y < to.y) return 90 - degrees(std::atan((from.x - to.x) / (from.y - to.y)), order);
    if (from.y > to.y) return 270 - degrees(std::atan((from.x - to.x) / (from.y - to.y)), order);
    // With equal eastings the quotient would divide by zero, so the northings alone decide.
    if (from.x < to.x) return 0.0;
    if (from.x > to.x) return 180.0;
    return std::nullopt;
}

Point alongAzimuth(Point from, double azimuthDeg, double distance) {
    const double rad = (azimuthDeg / 180) * kPi;
    return {from.x + distance * std::cos(rad), from.y + distance * std::sin(rad)};
}

StraightPoint straightCentre(const Straight& line, double station) {
    const double l = station - line.startStation;
    return {l, alongAzimuth(line.start, line.azimuthDeg, l)};
}

Point straightSide(const Straight& line, Point centre, Side side, double width) {
    const double q = line.azimuthDeg;
    // With azimuth 30 the left direction is 360 - 60 = 300 and the right one 120, which are 180
    // apart.
    const double direction = side == Side::Left ? 360 - (90 - q) : 90 + q;
    return alongAzimuth(centre, direction, width);
}

ArcPoint circularCentre(const CircularCurve& curve, double station) {
    const double r = curve.radius;
    const double l = station - curve.startStation;
    const double angle = (l / ((2 * kPi) * r)) * 360;
    const double half = ((angle / 180) * kPi) / 2;
    // With radius 100 and an arc of 157.08 the angle is 90 and the chord 200 * sin(45) = 141.42.
    // Behind the start the angle and the chord are both negative, which puts the point on the
    // backward part of the circle.
    const double chord = 2 * r * std::sin(half);
    const double start = (curve.azimuthDeg / 180) * kPi;
    // A chord leaves the start tangent by half the central angle it spans.
    const double theta = curve.turn == Turn::Clockwise ? start + half : start - half;
    return {
        l, angle, chord, {curve.start.x + chord * std::cos(theta), curve.start.y + chord * std::sin(theta)}};
}

ArcSidePoint circularSide(const CircularCurve& curve, const ArcPoint& at, Side side, double width) {
    const bool clockwise = curve.turn == Turn::Clockwise;
    const double s = (clockwise && side == Side::Right) || (!clockwise && side == Side::Left) ? -1 : 1;
    const double q = curve.azimuthDeg;
    // The sine and cosine of g stand in for those of the tangent azimuth, with s fixing the sign.
    // Clockwise with azimuth 0 and angle 0, g is 180; for the right side s is -1, so the easting
    // grows by the width.
    const double g = clockwise ? 180 - q - at.angleDeg : at.angleDeg - q;
    const double rad = (g / 180) * kPi;
    return {g, {at.point.x + s * width * std::sin(rad), at.point.y + s * width * std::cos(rad)}};
}

TransitionPoint transitionCentre(const TransitionCurve& curve, double station) {
    const double r = curve.radius, ls = curve.length;
    const double l = std::fabs(station - curve.startStation);
    // With length 60, radius 300 and l = 60, u = 60 - 0.06 = 59.94 and v is about 2 - 0.0014 =
    // 1.9986.
    const double u = l - std::pow(l, 5) / (40 * std::pow(r, 2) * std::pow(ls, 2));
    const double v =
        std::pow(l, 3) / (6 * r * ls) - std::pow(l, 7) / (336 * std::pow(r, 3) * std::pow(ls, 3));
    const double qr = (curve.azimuthDeg / 180) * kPi;
    const Point o = curve.start;
    Point at;
    if (curve.turn == Turn::Clockwise) {
        // Rotates (u, v) from the start tangent into north and east; the two branches differ only
        // in the sign of v.
        at = {o.x + u * std::cos(qr) - v * std::sin(qr), o.y + u * std::sin(qr) + v * std::cos(qr)};
    } else {
        at = {o.x + u * std::cos(qr) + v * std::sin(qr), o.y + u * std::sin(qr) - v * std::cos(qr)};
    }
    return {l, u, v, at};
}

double transitionDeflectionDeg(const TransitionCurve& curve, double l) {
    // With length 60 and radius 300, l = 60 gives 3600 / 36000 = 0.1 radian, about 5.73 degrees.
    return ((std::pow(l, 2) / (2 * curve.radius * curve.length)) * 180) / kPi;
}

Point transitionSide(const TransitionCurve& curve, const TransitionPoint& at, Side side, double width) {
    const double beta = transitionDeflectionDeg(curve, at.l);
    const double t = curve.turn == Turn::Clockwise ? curve.azimuthDeg + beta : curve.azimuthDeg - beta;
    const double direction = side == Side::Left ? t - 90 : t + 90;
    return alongAzimuth(at.point, direction, width);
}

} // namespace cheheng
