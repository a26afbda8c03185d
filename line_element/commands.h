#pragma once
#include <span>

#include "core/context.h"

namespace cheheng {

// The line-element commands, by button name.
std::span<const Command> lineElementCommands();

} // namespace cheheng
