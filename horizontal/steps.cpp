/*
 * Asks for the inputs common to several alignment commands and publishes their results. The
 * answers and coordinates go through the context's parameters, where centre and side points have
 * separate slots, so logging a side point leaves the centre point in place.
 */
#include "steps.h"

#include <cmath>

#include "core/prompts.h"

namespace cheheng {
namespace {

std::string pointLines(Point at, std::string_view xLabel, std::string_view yLabel) {
    return resultLine(xLabel, at.x) + resultLine(yLabel, at.y);
}

} // namespace

Turn promptTurn(Context& c) {
    // The cast relies on the enumerators having the same numbers as the answers, 1 and 2.
    return static_cast<Turn>(promptChoice(c, "1顺,2逆？", P::n, "输入有误,1顺,2逆,请重输!"));
}

Side promptWidthAndSide(Context& c) {
    promptValue(c, "宽？", P::c);
    return static_cast<Side>(promptSide(c));
}

void logCentrePoint(Context& c, Point at, std::string_view xLabel, std::string_view yLabel) {
    c.params[P::x] = at.x;
    c.params[P::y] = at.y;
    c.ui.appendLog(pointLines(at, xLabel, yLabel));
}

void logSidePoint(Context& c, Point at, std::string_view xLabel, std::string_view yLabel) {
    c.params[P::px] = at.x;
    c.params[P::py] = at.y;
    c.ui.appendLog(pointLines(at, xLabel, yLabel) + std::string(kCrLf));
}

} // namespace cheheng
