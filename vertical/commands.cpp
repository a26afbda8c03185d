#include "commands.h"

namespace cheheng {

std::span<const Command> verticalCommands() {
    return {};
}

} // namespace cheheng
