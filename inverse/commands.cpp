/*
 * Supplies the table that links button names to the inverse-position and staking handlers.
 */
#include "commands.h"

#include "curve_inverse.h"
#include "slope_staking.h"
#include "straight_inverse.h"

namespace cheheng {

std::span<const Command> inverseCommands() {
    // Static storage keeps the array alive behind the returned span.
    static constexpr Command commands[] = {
        {"zxbpfy1", zxbpfy1},   {"zxbpfy2", zxbpfy2}, {"yqxbpfy", yqxbpfy},
        {"zxbxzbfs", zxbxzbfs}, {"yqxzbfs", yqxzbfs},
    };
    return commands;
}

} // namespace cheheng
