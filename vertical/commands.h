#pragma once
#include <span>

#include "store/context.h"

namespace cheheng {

// The vertical-alignment commands, by button name.
std::span<const Command> verticalCommands();

} // namespace cheheng
