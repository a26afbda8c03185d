#pragma once
#include <span>

#include "core/context.h"

namespace cheheng {

// The inverse-position and slope-staking commands, by button name.
std::span<const Command> inverseCommands();

} // namespace cheheng
