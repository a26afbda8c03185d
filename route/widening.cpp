/*
 * Scales the full widening by the clamped k; at 0.5 the parabola gives 0.3125 of it.
 */
#include "widening.h"

#include <algorithm>

namespace cheheng::route {

double wideningAt(WideningKind kind, double full, double k) {
    k = std::clamp(k, 0.0, 1.0);
    if (kind == WideningKind::Proportional) return k * full;
    const double k3 = k * k * k;
    return (4 * k3 - 3 * k3 * k) * full;
}

} // namespace cheheng::route
