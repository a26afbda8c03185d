#include "commands.h"

#include "programs.h"

namespace cheheng {

std::span<const Command> lineElementCommands() {
    static constexpr Command commands[] = {
        {"zszcx1", zszcx1}, // the integrator; its button is hidden
        {"zscx1", zscx1},
        {"fscx1", fscx1},
        {"hhqxzbfs1", hhqxzbfs1},
    };
    return commands;
}

} // namespace cheheng
