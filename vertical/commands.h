#pragma once
#include <span>

#include "core/context.h"

namespace cheheng {

// The vertical-alignment commands, by button name.
std::span<const Command> verticalCommands();

} // namespace cheheng
