#include "commands.h"

#include "curve_inverse.h"
#include "straight_inverse.h"

namespace cheheng {

std::span<const Command> inverseCommands() {
    static constexpr Command commands[] = {
        {"yqxbpfy", yqxbpfy},
        {"zxbxzbfs", zxbxzbfs},
        {"yqxzbfs", yqxzbfs},
    };
    return commands;
}

} // namespace cheheng
