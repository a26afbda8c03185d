/*
 * Computes the point of a circular curve at a given station and, for the side line, a point beside
 * it. Both commands run one shared dialogue that stores its results in the context's parameters,
 * and the side line continues from the curve and point it returns.
 */
#include "circular.h"

#include "core/prompts.h"
#include "geometry.h"
#include "steps.h"

namespace cheheng {
namespace {

struct CircularRun {
    CircularCurve curve;
    ArcPoint at;
};

// The dialogue and results of yqx; the central angle goes on to the side line.
CircularRun circularCentreLine(Context& c) {
    auto& s = c.params;
    promptValue(c, "计算桩号？", P::p);
    promptValue(c, "起点桩号？", P::o);
    promptValue(c, "曲线半径？", P::r);
    promptValue(c, "起点方位角？五位小数以上!", P::q);
    promptValue(c, "起点x？", P::x0);
    promptValue(c, "起点Y？", P::y0);
    const Turn turn = promptTurn(c);
    // The radius must be settled before the curve below copies it.
    while (s[P::r] == 0)
        askAgain(c, kZeroRadius, {{"曲线半径？", P::r}});
    const CircularCurve curve{{s[P::x0], s[P::y0]}, s[P::o], s[P::q], s[P::r], turn};
    const ArcPoint at = circularCentre(curve, s[P::p]);
    // Checked before l and d are written.
    requireFinite(c, {at.l, at.chord, at.point.x, at.point.y});
    s[P::l] = at.l;
    s[P::d] = at.chord;
    logCentrePoint(c, at.point, "x(水平圆曲线中线北坐标)=", "y(水平圆曲线中线东坐标)=");
    return {curve, at};
}

} // namespace

void yqx(Context& c) {
    circularCentreLine(c);
}

void yqxbx(Context& c) {
    auto& s = c.params;
    const Side side = promptWidthAndSide(c);
    const CircularRun run = circularCentreLine(c);
    const ArcSidePoint edge = circularSide(run.curve, run.at, side, s[P::c]);
    // The centre-line results are already stored and logged here; this covers only the side
    // point's values.
    requireFinite(c, {edge.g, edge.point.x, edge.point.y});
    s[P::g] = edge.g;
    logSidePoint(c, edge.point, "x(圆边线)=", "y(圆边线)=");
}

} // namespace cheheng
