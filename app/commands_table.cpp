/*
 * Finds a button's command by searching the horizontal, vertical, line element and inverse lists
 * in that order, so the first match on the name wins.
 */
#include "commands_table.h"

#include "horizontal/commands.h"
#include "inverse/commands.h"
#include "line_element/commands.h"
#include "vertical/commands.h"

namespace cheheng {

CommandFn findCommand(std::string_view buttonName) {
    for (auto commands : {horizontalCommands(), verticalCommands(), lineElementCommands(), inverseCommands()})
        for (const Command& command : commands)
            if (buttonName == command.name) return command.run;
    return nullptr;
}

} // namespace cheheng
