/*
 * Asks for the edge dimensions and, once the centre line is known, computes, stores and logs the
 * edge elevation.
 */
#include "edge_stake.h"

#include "core/prompts.h"
#include "geometry.h"

namespace cheheng {

void askEdgeStake(Context& c) {
    promptValue(c, "竖宽？", P::c);
    promptValue(c, "向下距离？", P::e);
    promptValue(c, "横坡？", P::f);
}

void logEdgeStake(Context& c, std::string_view label, double factor) {
    auto& s = c.params;
    // std::get throws unless z already holds a double.
    const double pz = edgeStakeElevation(std::get<double>(s[P::z]), s[P::e], s[P::c], s[P::f], factor);
    requireFinite(c, {pz});
    s[P::pz] = pz;
    c.ui.appendLog(resultLine(label, pz) + std::string(kCrLf));
}

} // namespace cheheng
