/*
 * Pairs each horizontal command's name with its function; the table is static, so the returned
 * span outlives the call.
 */
#include "commands.h"

#include "azimuth.h"
#include "circular.h"
#include "straight.h"
#include "transition.h"

namespace cheheng {

std::span<const Command> horizontalCommands() {
    static constexpr Command commands[] = {
        {"zxfwj", zxfwj}, {"zx", zx},     {"zxbx", zxbx},     {"yqx", yqx},
        {"yqxbx", yqxbx}, {"hhqx", hhqx}, {"hhqxbx", hhqxbx},
    };
    return commands;
}

} // namespace cheheng
