#include "commands.h"

#include "azimuth.h"

namespace cheheng {

std::span<const Command> horizontalCommands() {
    static constexpr Command commands[] = {
        {"zxfwj", zxfwj},
    };
    return commands;
}

} // namespace cheheng
