#include "transition.h"

#include <cmath>

#include "core/constants.h"

namespace cheheng {
namespace {

double radians(double degrees) {
    return (degrees / 180) * kPi;
}

} // namespace

TransitionFoot transitionFoot(const Transition& t, Point surveyed, double bearing) {
    using std::pow;
    const double r = t.radius, ls = t.length, q0 = t.azimuth;
    const double dist = std::sqrt(pow(t.start.x - surveyed.x, 2) + pow(t.start.y - surveyed.y, 2));
    // Along the start tangent, then along the curve by one inversion of the series.
    const double along = dist * std::cos(radians(bearing - q0));
    const double l0 = along + pow(along, 5) / ((40 * pow(r, 2)) * pow(ls, 2));
    const double curveOffset = pow(l0, 3) / ((6 * r) * ls) - pow(l0, 7) / ((336 * pow(r, 3)) * pow(ls, 3));
    // Tangent deflection at l0 in degrees, with the program's added factor.
    const double tau = ((pow(l0, 2) / ((2 * r) * ls)) * (180 / kPi)) * (1 + l0 / (ls * 100));

    // Turn clockwise towards rising stations with the stations rising from the
    // start point, or anticlockwise with them falling: the curve turns to the right
    // of the start tangent as seen from the start point.
    const bool rising = t.station <= t.curveEnd;
    const bool turnsRight = (t.turning == Turn::Clockwise) == rising;
    // The deflection of the point from the start tangent, positive towards the
    // inside of the curve; then how far the point lies inside the curve.
    const double deflection = turnsRight ? bearing - q0 : q0 - bearing;
    const double excess = dist * std::sin(radians(deflection)) - curveOffset;
    double offset = excess * std::cos(radians(tau));
    if (turnsRight) offset = -offset;

    TransitionFoot out;
    out.along = l0 + excess * std::sin(radians(tau));
    out.offset = offset;
    out.station = rising ? t.station + out.along : t.station - out.along;
    return out;
}

} // namespace cheheng
