#pragma once
// The line-element method: one element of a horizontal alignment along which the
// curvature varies linearly with the distance from its start point, so that one
// formula serves a straight, a circular arc and a transition turning either way.
//
// x is the northing, y the easting, in metres. Azimuths are decimal degrees from
// north (+x) clockwise towards east (+y) and are never brought into 0 to 360.
// Every degree-radian conversion divides by 180 first and multiplies by
// kPi = 3.14159265358979 second. The order and grouping of every operation below is
// the one the program has always used: the last digits of logged results depend on
// it, so do not tidy the expressions.
//
// These functions allocate nothing and keep no state; the integrator costs twelve
// sines and cosines a run.
#include "horizontal/geometry.h"

namespace cheheng {

struct Element {
    Point start;            // x0, y0
    double azimuth = 0;     // g: tangent azimuth at the start point, pointing along the element
    double turn = 0;        // q: 1 turns clockwise (right), -1 anticlockwise (left), 0 straight
    double startRadius = 0; // r0: radius at the start point, not zero (a straight: 1E10)
    double rate = 0;        // d: curvature-rate term, from curvatureRate
};

// d = (r0 - r) / (((2 * |h - o|) * r0) * r), which is (1/r - 1/r0) / (2 * length) for
// an element from station o to station h, radius r0 at its start and r at its end.
// Undefined when h = o or a radius is zero: the callers refuse those first.
double curvatureRate(double o, double h, double r0, double r);

// The point a distance z along the element (z < 0: on its backward continuation) and
// then `offset` along the offset line there. The offset line leaves the centre line
// at `skew` degrees clockwise from the forward tangent (90: square to the right, so
// a negative offset lies to the left). Five-point Gauss-Legendre quadrature with its
// constants cut to ten decimals: the weights sum to 0.9999999998, so a straight of
// 100 m reaches 99.99999998.
struct OffsetPoint {
    double direction = 0; // f: tangent azimuth at the point plus skew
    Point point;          // x, y
};
OffsetPoint integrateElement(const Element& element, double z, double skew, double offset);

// The search for the foot of a surveyed point: the distance z along the element at
// which the offset line (at `skew` to the tangent) passes through the point.
// Starts from the point's distance along the start tangent (taken positive) and
// moves z by the point's distance from the current offset line until that distance
// is below 0.000001 m; each trial is placed the last correction along its offset
// line, as the program always has. At most kMaxFootRuns trials; a point that does
// not settle by then (typically one outside a tight curve at about its radius or
// more) gives converged = false, as does a correction that is not finite.
inline constexpr int kMaxFootRuns = 1000;

struct FootSearch {
    bool converged = false;
    int runs = 0;      // integrator runs of the search, the final run at the foot not counted
    double z = 0;      // the last trial distance, not moved by the last correction
    OffsetPoint foot;  // the final run at z with no offset: the foot on the centre line
    double offset = 0; // signed distance from the foot to the point along the offset line
};
FootSearch searchFoot(const Element& element, double skew, Point surveyed);

} // namespace cheheng
