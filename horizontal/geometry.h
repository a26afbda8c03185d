#pragma once
// Plane geometry of the horizontal alignment.
//
// x is the northing, y the easting, both in metres. An azimuth is in decimal
// degrees from north (+x) clockwise towards east (+y). Degree-radian conversions use
// kPi = 3.14159265358979, in the order each function states: the last digits of a
// logged result depend on it. Each function keeps the order and grouping of its
// operations as written in its comment; none of them reduces an angle to [0, 360).
#include <optional>

namespace cheheng {

struct Point {
    double x = 0;
    double y = 0;
};

// How the azimuth rule turns the arc tangent into degrees. The line azimuth divides
// first, (atan(...) / pi) * 180; the slope staking commands apply the rule inline and
// multiply first, atan(...) * 180 / pi. The two can differ in the last bit, and so
// in a logged digit.
enum class DegreeOrder {
    DivideByPiFirst,    // (atan(...) / pi) * 180
    TimesOneEightyFirst // atan(...) * 180 / pi
};

// Azimuth of the directed line from (x0, y0) to (x1, y1), in [0, 360), by the
// program's rule with exact comparisons (first point minus second in the quotient):
//   y0 < y1: 90 - degrees(atan((x0 - x1) / (y0 - y1)))
//   y0 > y1: 270 - degrees(atan((x0 - x1) / (y0 - y1)))
//   y0 = y1: 0 when x0 < x1, 180 when x0 > x1.
// nullopt when the two points coincide: the line has no direction.
std::optional<double> lineAzimuth(Point from, Point to, DegreeOrder order = DegreeOrder::DivideByPiFirst);
inline std::optional<double> lineAzimuth(double x0, double y0, double x1, double y1) {
    return lineAzimuth(Point{x0, y0}, Point{x1, y1});
}

// The point `distance` metres from `from` in the direction `azimuthDeg`:
//   x = from.x + distance * cos((azimuth / 180) * pi)
//   y = from.y + distance * sin((azimuth / 180) * pi)
// A negative distance goes the opposite way.
Point alongAzimuth(Point from, double azimuthDeg, double distance);

// The side of a side line, looking along rising stations; the values are the
// answers to "1左,2右？".
enum class Side { Left = 1, Right = 2 };

// The turning sense of a curve, the answers to "1顺,2逆？": clockwise turns right
// (the azimuth grows with the station), anticlockwise turns left.
enum class Turn { Clockwise = 1, Anticlockwise = 2 };

// --- Straight -------------------------------------------------------------------

struct Straight {
    Point start; // at startStation
    double startStation = 0;
    double azimuthDeg = 0; // direction of rising stations
};

struct StraightPoint {
    double l = 0; // station - startStation; negative behind the start
    Point point;
};

// The centre-line point at `station`: l = station - startStation, then
// alongAzimuth(start, azimuth, l). A station behind the start lies on the line
// extended backwards.
StraightPoint straightCentre(const Straight& line, double station);

// The side-line point `width` metres from the centre-line point, at right angles
// to the straight. Offset direction: left 360 - (90 - azimuth), right 90 + azimuth;
// then alongAzimuth(centre, direction, width). A negative width lands on the other
// side.
Point straightSide(const Straight& line, Point centre, Side side, double width);

// --- Circular curve -------------------------------------------------------------

struct CircularCurve {
    Point start; // at startStation
    double startStation = 0;
    double azimuthDeg = 0; // of the tangent at the start, towards rising stations
    double radius = 0;     // must not be 0
    Turn turn = Turn::Clockwise;
};

struct ArcPoint {
    double l = 0;        // arc length station - startStation; negative behind the start
    double angleDeg = 0; // central angle of the arc l, negative behind the start
    double chord = 0;    // from the start point
    Point point;
};

// The centre-line point at `station`, laid along the chord from the start point:
//   l = station - startStation
//   angle = (l / ((2 * pi) * radius)) * 360
//   chord = 2 * radius * sin(((angle / 180) * pi) / 2)
//   theta = (azimuth / 180) * pi +/- ((angle / 180) * pi) / 2   (+ clockwise, - anticlockwise)
//   x = start.x + chord * cos(theta), y = start.y + chord * sin(theta)
// A station behind the start lies on the same circle behind the start point.
ArcPoint circularCentre(const CircularCurve& curve, double station);

struct ArcSidePoint {
    // Working angle: 180 - azimuth - angle (clockwise), angle - azimuth
    // (anticlockwise). The northing takes its sine and the easting its cosine.
    double g = 0;
    Point point;
};

// The side-line point `width` metres from the centre-line point `at`, on the
// normal to the curve there (tangent azimuth = azimuth +/- angle; the left side is
// the outside of a clockwise curve and the inside of an anticlockwise one):
//   s = -1 for (clockwise, right) and (anticlockwise, left), +1 otherwise
//   x = at.x + s * width * sin((g / 180) * pi), y = at.y + s * width * cos((g / 180) * pi)
ArcSidePoint circularSide(const CircularCurve& curve, const ArcPoint& at, Side side, double width);

// --- Transition curve -----------------------------------------------------------

// A clothoid whose curvature grows from 0 at the start to 1 / radius at `length`.
struct TransitionCurve {
    Point start; // curvature 0, at startStation
    double startStation = 0;
    double azimuthDeg = 0; // of the tangent at the start
    double length = 0;     // ls, must not be 0
    double radius = 0;     // must not be 0
    Turn turn = Turn::Clockwise;
};

struct TransitionPoint {
    double l = 0; // |station - startStation|: always laid forwards from the start
    double u = 0; // along the start tangent
    double v = 0; // at right angles to it, towards the inside of the turn
    Point point;
};

// The centre-line point at `station`, by two terms of the clothoid series:
//   l = |station - startStation|
//   u = l - l^5 / (40 * r^2 * ls^2)
//   v = l^3 / (6 * r * ls) - l^7 / (336 * r^3 * ls^3)
//   qr = (azimuth / 180) * pi
//   clockwise:     x = x0 + u * cos(qr) - v * sin(qr), y = y0 + u * sin(qr) + v * cos(qr)
//   anticlockwise: x = x0 + u * cos(qr) + v * sin(qr), y = y0 + u * sin(qr) - v * cos(qr)
// A station behind the start gives the same point as its mirror ahead of it.
TransitionPoint transitionCentre(const TransitionCurve& curve, double station);

// Deflection of the tangent at distance l from the start, in degrees:
//   ((l^2 / (2 * r * ls)) * 180) / pi
double transitionDeflectionDeg(const TransitionCurve& curve, double l);

// The side-line point `width` metres from the centre-line point `at`, on the
// normal to the curve there: tangent t = azimuth + deflection (clockwise) or
// azimuth - deflection (anticlockwise); direction t - 90 for the left, t + 90 for
// the right; then alongAzimuth(at.point, direction, width).
Point transitionSide(const TransitionCurve& curve, const TransitionPoint& at, Side side, double width);

} // namespace cheheng
