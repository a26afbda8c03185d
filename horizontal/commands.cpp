#include "commands.h"

#include "azimuth.h"
#include "circular.h"
#include "straight.h"

namespace cheheng {

std::span<const Command> horizontalCommands() {
    static constexpr Command commands[] = {
        {"zxfwj", zxfwj}, {"zx", zx}, {"zxbx", zxbx}, {"yqx", yqx}, {"yqxbx", yqxbx},
    };
    return commands;
}

} // namespace cheheng
