#include "commands.h"

#include "straight_inverse.h"

namespace cheheng {

std::span<const Command> inverseCommands() {
    static constexpr Command commands[] = {
        {"zxbxzbfs", zxbxzbfs},
    };
    return commands;
}

} // namespace cheheng
