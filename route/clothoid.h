#pragma once
// Positions along a curve whose curvature is linear in the length: the one
// integrator behind every element of the plan. Private to route/.
//
// A pose is a position (x north, y east, metres) and the tangent direction
// `theta`, the azimuth in radians clockwise from north, not reduced. Along the
// curve the direction is theta(t) = theta0 + k0·t + rate·t²/2 (k0 signed, positive
// turning right, rate = dk/dt in 1/m²), and the position is the integral of
// (cos theta, sin theta).
//
// Method: a curve of constant curvature (straight, arc) in closed form, by its
// chord 2·sin(k·h/2)/k at the mean direction. Any other curve by Gauss–Legendre
// quadrature of 8 nodes on equal panels across which the tangent turns at most
// kPanelTurn. The quadrature error of a panel of length h is at most
// h·(Δθ)^16·(8!)^4/(17·(16!)^3) ≈ h·(Δθ)^16·1.7e-23, where Δθ bounds the phase's
// spread over the panel: below 3e-28·h at Δθ = 0.5, so what remains is rounding
// (about 1e-13 m on 2,000 m).
#include <cstddef>

namespace cheheng::route::detail {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kDegree = kPi / 180;

// The largest turn of the tangent across one quadrature panel, radians.
inline constexpr double kPanelTurn = 0.5;

struct Pose {
    double x = 0;
    double y = 0;
    double theta = 0;
};

// The pose `h` metres on from `from` (h may be 0; negative goes back). One panel:
// exact to rounding while |k0|·|h| and |k0 + rate·h|·|h| stay within kPanelTurn;
// closed form whenever rate is 0, for any h.
Pose advancePanel(const Pose& from, double k0, double rate, double h);

// The number of equal panels that keep the turn of each within kPanelTurn, for a
// curve of curvature k0 at its start, `rate`, and length h >= 0 (at least 1).
std::size_t panelsFor(double k0, double rate, double h);

// The same as advancePanel for any h >= 0, over panelsFor(...) equal panels.
Pose advance(const Pose& from, double k0, double rate, double h);

// A transition from a straight into radius `radius` over `length` (the clothoid
// with A² = radius·length), in its own frame: x along the start tangent, y square
// to it towards the turn. `angle` is the turn at its end, length / (2·radius);
// `shift` (p) and `lengthening` (q) place the circle: its centre lies radius +
// shift from the start tangent, square to it at lengthening ahead of the start.
// All zero for length 0.
struct TransitionEnd {
    double x = 0, y = 0, angle = 0, shift = 0, lengthening = 0;
};
TransitionEnd transitionEnd(double radius, double length);

} // namespace cheheng::route::detail
