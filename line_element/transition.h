#pragma once
// Station and offset of a surveyed point against a transition curve, in closed
// form: the clothoid from its straight end (curvature 0) to a circular curve of
// radius r over the length ls, by the series y = l^3/(6 r ls) - l^7/(336 r^3 ls^3)
// and x = l - l^5/(40 r^2 ls^2). One first-order correction from the point's place
// relative to the start tangent; no search.
//
// x is the northing, y the easting, in metres; azimuths in decimal degrees from
// north clockwise; sines and cosines of (angle / 180) * kPi. The order of
// operations is the program's own: keep it.
#include "horizontal/geometry.h"

namespace cheheng {

struct Transition {
    Point start;         // x0, y0: the straight end
    double station = 0;  // o: station of the start point
    double length = 0;   // ls, not zero
    double azimuth = 0;  // q: tangent azimuth at the start point, into the transition
    double radius = 0;   // r: radius at the curve end, not zero
    double curveEnd = 0; // hy: station of the curve end, not equal to o
    Turn turning = Turn::Clockwise;
};

struct TransitionFoot {
    double along = 0;   // l: distance along the transition from the start point to the foot
    double offset = 0;  // c2: with rising stations (o < hy) positive on the left; with
                        // falling stations (o > hy) positive on the right
    double station = 0; // p: o + l, or o - l with falling stations
};

// `bearing` is the azimuth from the start point to the surveyed point, as the line
// azimuth gives it (the start azimuth itself when the two points coincide).
TransitionFoot transitionFoot(const Transition& t, Point surveyed, double bearing);

} // namespace cheheng
