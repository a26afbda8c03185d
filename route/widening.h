#pragma once
// Widening (加宽) of a curve's inner side: the full value b on the circular curve,
// reached over a transition of length L from its start, with k = x / L (x from the
// start of the transition):
// - proportional (比例过渡, lower-class roads): b_x = k·b;
// - high-order parabola (高次抛物线过渡, expressways and first-class roads):
//   b_x = (4k³ − 3k⁴)·b, which leaves and meets the full value without a kink.
// Widening moves the inner lane edge and everything beyond it outward by b_x; the
// centre line does not move.

namespace cheheng::route {

enum class WideningKind { Proportional, Parabola };

// The widening at k, clamped to [0, 1] (0 before the transition, b after it).
double wideningAt(WideningKind kind, double full, double k);

} // namespace cheheng::route
