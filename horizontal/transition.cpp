/*
 * Runs the transition-curve commands on one shared routine that collects the curve, rejects zero
 * length or radius, then stores and logs the centre-line point. The side-line command needs the
 * returned curve and point, since its normal depends on the distance already run along the curve.
 */
#include "transition.h"

#include "core/prompts.h"
#include "geometry.h"
#include "steps.h"

namespace cheheng {
namespace {

struct TransitionRun {
    TransitionCurve curve;
    TransitionPoint at;
};

// The dialogue and results of hhqx, handed on to the side line.
TransitionRun transitionCentreLine(Context& c) {
    auto& s = c.params;
    promptValue(c, "计算桩号？", P::p);
    promptValue(c, "起点桩号？", P::o);
    promptValue(c, "缓和曲线长ls？", P::ls);
    promptValue(c, "曲线半径？", P::r);
    promptValue(c, "起点方位角？", P::q);
    promptValue(c, "起点x？", P::x0);
    promptValue(c, "起点Y？", P::y0);
    const Turn turn = promptTurn(c);
    static constexpr Reask length{"缓和曲线长ls？", P::ls}, radius{"曲线半径？", P::r};
    // Repeats until both values are nonzero, as a new entry may be 0 again. Both divide in the
    // curve formulas.
    for (;;) {
        // The double case is tested first; otherwise two zeros would be reported as a bad length
        // alone.
        if (s[P::ls] == 0 && s[P::r] == 0)
            askAgain(c, "输入有误,缓和曲线长ls和曲线半径不能为0,请重输!", {length, radius});
        else if (s[P::ls] == 0)
            askAgain(c, "输入有误,缓和曲线长ls不能为0,请重输!", {length});
        else if (s[P::r] == 0)
            askAgain(c, kZeroRadius, {radius});
        else
            break;
    }
    const TransitionCurve curve{{s[P::x0], s[P::y0]}, s[P::o], s[P::q], s[P::ls], s[P::r], turn};
    // The curve is built from the parameters after the loop, so it holds the corrected entries.
    const TransitionPoint at = transitionCentre(curve, s[P::p]);
    requireFinite(c, {at.l, at.point.x, at.point.y});
    s[P::l] = at.l;
    logCentrePoint(c, at.point, "x(缓和曲线中线之北坐标)=", "y(缓和曲线中线之东坐标)=");
    return {curve, at};
}

} // namespace

void hhqx(Context& c) {
    transitionCentreLine(c);
}

void hhqxbx(Context& c) {
    auto& s = c.params;
    const TransitionRun run = transitionCentreLine(c);
    // Asked only after the centre-line results have been logged.
    const Side side = promptWidthAndSide(c);
    const Point edge = transitionSide(run.curve, run.at, side, s[P::c]);
    requireFinite(c, {edge.x, edge.y});
    logSidePoint(c, edge, "x(缓边线)=", "y(缓边线)=");
}

} // namespace cheheng
