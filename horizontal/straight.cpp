/*
 * Runs the two straight-line commands on one shared routine that asks, computes, stores and logs
 * the centre-line point. The side-line command takes the returned line and point and sets the edge
 * off from them.
 */
#include "straight.h"

#include "azimuth.h"
#include "core/prompts.h"
#include "geometry.h"
#include "steps.h"

namespace cheheng {
namespace {

struct StraightRun {
    Straight line;
    StraightPoint at;
};

// The dialogue and results of zx, handed on to the side line.
StraightRun straightCentreLine(Context& c) {
    auto& s = c.params;
    promptValue(c, "计算桩号？", P::p);
    promptValue(c, "起点桩号？", P::o);
    // Has to run before the line is built, because q is read from the parameters just below.
    zxfwj(c);
    const Straight line{{s[P::x0], s[P::y0]}, s[P::o], s[P::q]};
    const StraightPoint at = straightCentre(line, s[P::p]);
    // Checked before l, x and y are stored or logged.
    requireFinite(c, {at.l, at.point.x, at.point.y});
    s[P::l] = at.l;
    logCentrePoint(c, at.point, "x(水平直线段中线北坐标)=", "y(水平直线段中线东坐标)=");
    return {line, at};
}

} // namespace

void zx(Context& c) {
    straightCentreLine(c);
}

void zxbx(Context& c) {
    auto& s = c.params;
    // Width and side are asked ahead of the centre-line dialogue here, whereas the transition
    // command asks them after it.
    const Side side = promptWidthAndSide(c);
    const StraightRun run = straightCentreLine(c);
    const Point edge = straightSide(run.line, run.at.point, side, s[P::c]);
    requireFinite(c, {edge.x, edge.y});
    logSidePoint(c, edge, "x(直边线)=", "y(直边线)=");
}

} // namespace cheheng
