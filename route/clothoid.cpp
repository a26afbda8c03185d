/*
 * Integrates curves of linearly varying curvature from a starting pose. advancePanel makes one
 * step, by chord or by quadrature; advance chains as many steps as panelsFor asks for, each
 * starting from the pose the last one reached. transitionEnd runs advance from the zero pose and
 * derives the circle's shift and lengthening from the end point.
 */
#include "clothoid.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace cheheng::route::detail {
namespace {

constexpr int kNodes = 8;

// Gauss–Legendre nodes and weights on [-1, 1], the roots of P8 found by Newton's
// method from Tricomi's estimates, to the last bit of a double.
struct Quadrature {
    std::array<double, kNodes> node{}, weight{};
    Quadrature() {
        for (int i = 0; i < kNodes; ++i) {
            double x = std::cos(kPi * (i + 0.75) / (kNodes + 0.5));
            double derivative = 0;
            for (int run = 0; run < 100; ++run) {
                double p0 = 1, p1 = x; // P0, P1, then up to P8 by the three-term recurrence
                for (int n = 2; n <= kNodes; ++n) {
                    const double p2 = ((2 * n - 1) * x * p1 - (n - 1) * p0) / n;
                    p0 = p1;
                    p1 = p2;
                }
                derivative = kNodes * (x * p1 - p0) / (x * x - 1);
                const double step = p1 / derivative;
                x -= step;
                // The cap of 100 runs ends the loop where rounding keeps the step from falling
                // below this bound.
                if (std::abs(step) < 1e-17) break;
            }
            node[static_cast<std::size_t>(i)] = x;
            weight[static_cast<std::size_t>(i)] = 2 / ((1 - x * x) * derivative * derivative);
        }
    }
};

const Quadrature& quadrature() {
    // Built on the first call and shared by later ones, so the root search runs once.
    static const Quadrature q;
    return q;
}

} // namespace

Pose advancePanel(const Pose& from, double k0, double rate, double h) {
    Pose out;
    if (rate == 0) {
        // Constant curvature: the chord at the mean direction.
        const double turn = k0 * h;
        // A zero turn would make the chord 0/0 on a straight, so the length itself is taken.
        const double chord = turn == 0 ? h : 2 * std::sin(turn / 2) / k0;
        const double mean = from.theta + turn / 2;
        out.x = from.x + chord * std::cos(mean);
        out.y = from.y + chord * std::sin(mean);
        out.theta = from.theta + turn;
        return out;
    }
    const Quadrature& q = quadrature();
    const double half = h / 2;
    double sx = 0, sy = 0;
    for (std::size_t i = 0; i < kNodes; ++i) {
        // Maps a node from [-1, 1] to a length in [0, h]. The weights sum to 2, hence the factor
        // half on the sums below.
        const double t = half * (1 + q.node[i]);
        const double theta = from.theta + t * (k0 + rate * t / 2);
        sx += q.weight[i] * std::cos(theta);
        sy += q.weight[i] * std::sin(theta);
    }
    out.x = from.x + half * sx;
    out.y = from.y + half * sy;
    out.theta = from.theta + h * (k0 + rate * h / 2);
    return out;
}

std::size_t panelsFor(double k0, double rate, double h) {
    if (rate == 0 || !(h > 0)) return 1;
    // Curvature is linear, so its largest size is at an end. Bounding by that, not by the net
    // turn, still holds where the curvature changes sign and the turns cancel. From 0 to 0.01 over
    // 120 m the bound is 1.2 rad, giving 3 panels.
    const double turn = std::max(std::abs(k0), std::abs(k0 + rate * h)) * h;
    return static_cast<std::size_t>(std::max(1.0, std::ceil(turn / kPanelTurn)));
}

Pose advance(const Pose& from, double k0, double rate, double h) {
    if (rate == 0) return advancePanel(from, k0, 0, h);
    const std::size_t n = panelsFor(k0, rate, h);
    const double step = h / static_cast<double>(n);
    Pose at = from;
    for (std::size_t k = 0; k < n; ++k) {
        const double t = step * static_cast<double>(k);
        at = advancePanel(at, k0 + rate * t, rate, step);
    }
    // The direction from the whole curve's formula, not summed panel by panel.
    at.theta = from.theta + h * (k0 + rate * h / 2);
    return at;
}

TransitionEnd transitionEnd(double radius, double length) {
    TransitionEnd out;
    // Besides giving zeros for no transition, this keeps a zero length out of the division for the
    // rate; the radius must be nonzero.
    if (!(length > 0)) return out;
    const Pose end = advance(Pose{}, 0, 1 / (radius * length), length);
    out.x = end.x;
    out.y = end.y;
    out.angle = length / (2 * radius);
    const double half = std::sin(out.angle / 2);
    out.shift = out.y - radius * (2 * half * half); // R·(1 − cos β), without its cancellation
    out.lengthening = out.x - radius * std::sin(out.angle);
    return out;
}

} // namespace cheheng::route::detail
