#include "commands.h"

namespace cheheng {

std::span<const Command> lineElementCommands() {
    return {};
}

} // namespace cheheng
