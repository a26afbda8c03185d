#include "commands.h"

#include "azimuth.h"
#include "straight.h"

namespace cheheng {

std::span<const Command> horizontalCommands() {
    static constexpr Command commands[] = {
        {"zxfwj", zxfwj},
        {"zx", zx},
        {"zxbx", zxbx},
    };
    return commands;
}

} // namespace cheheng
