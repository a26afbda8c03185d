#pragma once
#include <string_view>

#include "core/context.h"

namespace cheheng {

// The command of a button, by the button's name, from every computation library;
// nullptr while a button has no command.
CommandFn findCommand(std::string_view buttonName);

} // namespace cheheng
