/*
 * Hands out the command table, which is static so that the returned span stays valid.
 */
#include "commands.h"

#include "grade_line.h"
#include "vertical_curve.h"

namespace cheheng {

std::span<const Command> verticalCommands() {
    static constexpr Command commands[] = {
        {"szx", szx},
        {"szxbx", szxbx},
        {"syqx", syqx},
        {"syqxbx", syqxbx},
    };
    return commands;
}

} // namespace cheheng
