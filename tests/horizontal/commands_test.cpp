/*
 * Checks the table that ties each button name to its horizontal command, by running every entry up
 * to a chosen prompt and cancelling there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/run.h"
#include "horizontal/commands.h"
#include "support/scripted_dialogue.h"

namespace cheheng {
namespace {

// Each button name runs its own command, told apart by the prompt it reaches
// after the answers given, where the run is cancelled.
TEST(HorizontalCommands, RunsEachCommandUnderItsButtonName) {
    struct Case {
        const char* name;
        std::vector<const char*> answers;
        const char* cancelledAt;
    };
    const Case cases[] = {
        {"zxfwj", {}, "起点x0？"},
        {"zx", {"5", "5"}, "起点x0？"},
        {"zxbx", {"5", "1", "5", "5"}, "起点x0？"},
        {"yqx", {"5", "5"}, "曲线半径？"},
        {"yqxbx", {"5", "1", "5", "5"}, "曲线半径？"},
        {"hhqx", {"5", "5"}, "缓和曲线长ls？"},
        {"hhqxbx", {"1150", "1050", "100", "500", "30", "1000", "2000", "1"}, "宽？"},
    };
    const auto commands = horizontalCommands();
    // Must stop the test on a mismatch, since the loop uses one index for both lists. The order of
    // the table is therefore checked as well as its content.
    ASSERT_EQ(commands.size(), std::size(cases));
    for (std::size_t k = 0; k < commands.size(); ++k) {
        const Case& expected = cases[k];
        EXPECT_STREQ(commands[k].name, expected.name);
        ParameterSet s;
        test::ScriptedDialogue ui;
        for (const char* answer : expected.answers)
            ui.add(answer);
        ui.add(test::kCancel);
        EXPECT_FALSE(runCommand(s, ui, commands[k].run)) << expected.name;
        // One prompt per answer plus the cancelled one: a command that ended early would leave the
        // count short.
        EXPECT_EQ(ui.prompts().size(), expected.answers.size() + 1) << expected.name;
        EXPECT_EQ(ui.prompts().back().text, expected.cancelledAt) << expected.name;
    }
}

} // namespace
} // namespace cheheng
