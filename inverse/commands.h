#pragma once
#include <span>

#include "store/context.h"

namespace cheheng {

// The inverse-position and slope-staking commands, by button name.
std::span<const Command> inverseCommands();

} // namespace cheheng
