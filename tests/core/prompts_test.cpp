/*
 * Runs the prompt functions against a scripted dialogue that supplies the answers and records what
 * was asked, offered, shown and logged. An entry is checked first and stored in the ParameterSet
 * only when accepted; a refusal leads to the same question again, and a cancel leaves through
 * CommandEnded, which runCommand turns into false. Number prompts report a refusal as a message,
 * choice prompts in the log.
 */
#include <gtest/gtest.h>

#include "core/prompts.h"
#include "core/run.h"
#include "support/scripted_dialogue.h"

namespace cheheng {
namespace {

using test::kCancel;
using test::Prompts;
using test::ScriptedDialogue;

// The value is stored as a number, so the spelling of the entry is lost: after "1.50" the next
// prompt offers "1.5".
TEST(PromptValue, OffersThePlainValueAndStoresTheEntry) {
    ParameterSet s;
    s[P::p] = 0.1 + 0.2;
    ScriptedDialogue ui{"1.50"};
    Context c{s, ui, {}};
    promptValue(c, "计算桩号？", P::p);
    EXPECT_EQ(ui.prompts(), (Prompts{{"计算桩号？", "0.3"}}));
    EXPECT_EQ(s[P::p], 1.5);
    ui.add("1.5");
    promptValue(c, "计算桩号？", P::p);
    EXPECT_EQ(ui.prompts()[1].offered, "1.5"); // a number given as 1.50 offers 1.5
}

// Eight of the nine entries are refused. After a refusal the prompt offers the refused text, not
// the stored 7, so the user can correct it. The empty entry is refused as well and does not stand
// for the offered value.
TEST(PromptValue, RefusesNonNumbersAndAsksAgainOfferingTheRefusedText) {
    ParameterSet s;
    s[P::o] = 7;
    ScriptedDialogue ui{"abc",          "",        "1e999",    "nan",     "-1e309",
                        "3412 345.678", "1,234.5", "１２，５", "１２．５"};
    Context c{s, ui, {}};
    promptValue(c, "起点桩号？", P::o);
    EXPECT_EQ(ui.prompts(), (Prompts{{"起点桩号？", "7"},
                                     {"起点桩号？", "abc"},
                                     {"起点桩号？", ""},
                                     {"起点桩号？", "1e999"},
                                     {"起点桩号？", "nan"},
                                     {"起点桩号？", "-1e309"},
                                     {"起点桩号？", "3412 345.678"},
                                     {"起点桩号？", "1,234.5"},
                                     {"起点桩号？", "１２，５"}}));
    const std::string notANumber = "输入有误,请输入数字!", outOfRange = "输入有误,数值超出范围,请重输!",
                      grouped = "输入有误,数字不能分组,请重输!";
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{notANumber, notANumber, outOfRange, notANumber,
                                                       outOfRange, grouped, grouped, grouped}));
    EXPECT_EQ(s[P::o], 12.5);
    EXPECT_EQ(ui.log(), "");
}

// The refused "abc" was never stored, so the cancel has nothing to undo and the value is still 7.
TEST(PromptValue, CancelEndsTheCommandAndKeepsTheValue) {
    ParameterSet s;
    s[P::o] = 7;
    ScriptedDialogue ui{"abc", kCancel};
    Context c{s, ui, {}};
    EXPECT_THROW(promptValue(c, "起点桩号？", P::o), CommandEnded);
    EXPECT_EQ(s[P::o], 7.0);
}

// This prompt does not check for a number: the entry is stored as text and offered again with its
// trailing zero.
TEST(PromptText, KeepsTheEntryAsTypedAndOffersItAgain) {
    ParameterSet s;
    ScriptedDialogue ui{"1.50", "1.50"};
    Context c{s, ui, {}};
    promptText(c, "1上,2下？", P::k1);
    EXPECT_EQ(s[P::k1], Loose{std::string("1.50")});
    promptText(c, "1上,2下？", P::k1);
    EXPECT_EQ(ui.prompts(), (Prompts{{"1上,2下？", ""}, {"1上,2下？", "1.50"}}));
    s[P::k1] = 2.0; // a number left by a computation is offered as plain text
    ui.add("x");
    promptText(c, "1上,2下？", P::k1);
    EXPECT_EQ(ui.prompts().back().offered, "2");
}

// Refuses the same faults as promptValue but stores the text itself, so even the blanks around "
// 1.50 " stay.
TEST(PromptNumberText, RefusesNonNumbersAndKeepsAcceptedTextAsTyped) {
    ParameterSet s;
    ScriptedDialogue ui{"abc", "1e309", "1 000", " 1.50 "};
    Context c{s, ui, {}};
    promptNumberText(c, "待放桩号中线北X0？", P::x);
    EXPECT_EQ(ui.prompts(), (Prompts{{"待放桩号中线北X0？", ""},
                                     {"待放桩号中线北X0？", "abc"},
                                     {"待放桩号中线北X0？", "1e309"},
                                     {"待放桩号中线北X0？", "1 000"}}));
    EXPECT_EQ(ui.messages(),
              (std::vector<std::string>{"输入有误,请输入数字!", "输入有误,数值超出范围,请重输!",
                                        "输入有误,数字不能分组,请重输!"}));
    EXPECT_EQ(s[P::x], Loose{std::string(" 1.50 ")});
}

// The result is 1 or 2, and 0 stands for any other answer, so 0 can serve as the sign of a
// refusal. The answer is compared as a number, which is why "1.0" and "2e0" count.
TEST(Choice, ReadsTheAnswerAsANumber) {
    const std::pair<const char*, int> cases[] = {{"1", 1}, {" 1 ", 1}, {"1.0", 1}, {"１", 1},
                                                 {"2", 2}, {"2e0", 2}, {"0", 0},   {"3", 0},
                                                 {"", 0},  {"abc", 0}, {"1.5", 0}, {"-1", 0}};
    for (const auto& [answer, choice] : cases)
        EXPECT_EQ(choiceOf(answer), choice) << '"' << answer << '"';
    EXPECT_EQ(looseChoice(Loose{2.0}), 2);
    EXPECT_EQ(looseChoice(Loose{}), 0);
}

// The refused "3" is offered again, and after the refused empty entry the offer is empty. Each
// refusal puts a line break and the message into the log, and the caret goes to its end.
TEST(PromptChoice, LogsTheRefusalAndAsksAgainOfferingTheRefusedEntry) {
    ParameterSet s;
    ScriptedDialogue ui{"3", "", " 2 "};
    Context c{s, ui, {}};
    EXPECT_EQ(promptChoice(c, "1顺,2逆？", P::n, "输入有误,1顺,2逆,请重输!"), 2);
    EXPECT_EQ(ui.prompts(), (Prompts{{"1顺,2逆？", ""}, {"1顺,2逆？", "3"}, {"1顺,2逆？", ""}}));
    EXPECT_EQ(ui.log(), "\r\n输入有误,1顺,2逆,请重输!\r\n输入有误,1顺,2逆,请重输!");
    EXPECT_TRUE(ui.caretAtEnd());
    EXPECT_EQ(s[P::n], Loose{std::string(" 2 ")});
}

// With Caret::Stay the message is still logged, but the caret remains at 0.
TEST(PromptChoice, CanLeaveTheCaretWhereItIs) {
    ParameterSet s;
    ScriptedDialogue ui{"0", "1"};
    Context c{s, ui, {}};
    EXPECT_EQ(promptChoice(c, "1顺,2逆n？", P::n, "输入有误,1顺,2逆,请重输!", Caret::Stay), 1);
    EXPECT_EQ(ui.log(), "\r\n输入有误,1顺,2逆,请重输!");
    EXPECT_EQ(ui.caret(), 0u);
}

// The second call offers an empty text and not the accepted "1.0", so a side is never carried over
// from the call before. Within one call the refused "3" is still offered again.
TEST(PromptSide, StartsEmptyEveryTimeAndRefusesOtherAnswers) {
    ParameterSet s;
    ScriptedDialogue ui{"3", "1.0", "2"};
    Context c{s, ui, {}};
    EXPECT_EQ(promptSide(c), 1);
    EXPECT_EQ(promptSide(c), 2);
    EXPECT_EQ(ui.prompts(), (Prompts{{"1左,2右？", ""}, {"1左,2右？", "3"}, {"1左,2右？", ""}}));
    EXPECT_EQ(ui.log(), "\r\n输入有误,1左,2右,请重输!");
}

// The log line comes last, so it appears only if both prompts were answered.
void twoPrompts(Context& c) {
    promptValue(c, "A？", P::p);
    promptValue(c, "B？", P::o);
    c.ui.appendLog("done");
}

// The first value was stored before the cancel at the second prompt and is not rolled back: p is 5
// while o keeps its 0. The second run shows that the same set and dialogue can be used again after
// a cancel.
TEST(RunCommand, CancelEndsTheCommandAtOnceKeepingConfirmedValues) {
    ParameterSet s;
    ScriptedDialogue ui{"5", kCancel};
    EXPECT_FALSE(runCommand(s, ui, twoPrompts));
    EXPECT_EQ(s[P::p], 5.0);
    EXPECT_EQ(s[P::o], 0.0);
    EXPECT_EQ(ui.log(), "");
    ui.add({"6", "7"});
    EXPECT_TRUE(runCommand(s, ui, twoPrompts));
    EXPECT_EQ(ui.log(), "done");
}

} // namespace
} // namespace cheheng
