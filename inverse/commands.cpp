#include "commands.h"

namespace cheheng {

std::span<const Command> inverseCommands() {
    return {};
}

} // namespace cheheng
