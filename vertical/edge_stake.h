#pragma once
// The edge-stake steps that the grade line and the vertical curve share.
#include <string_view>

#include "core/context.h"

namespace cheheng {

// Asks the width c "竖宽？", the downward distance e "向下距离？" and the cross
// slope f "横坡？".
void askEdgeStake(Context& c);

// After the centre line has written z: writes pz = (z - e * factor) - c * f and
// logs `label` with pz and a final CR LF.
void logEdgeStake(Context& c, std::string_view label, double factor);

} // namespace cheheng
