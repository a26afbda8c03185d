#pragma once
#include <span>

#include "core/context.h"

namespace cheheng {

// The horizontal-alignment commands, by button name.
std::span<const Command> horizontalCommands();

} // namespace cheheng
