/*
 * Checks the azimuth of the line between two points, through the bare function lineAzimuth and
 * through the dialogue command zxfwj and its quiet variant. A ScriptedDialogue is loaded with
 * answers in prompt order, the command runs, and the test then reads back prompts, messages, log
 * and ParameterSet. Quiet tests that look at the flag or the exception build a Context themselves;
 * the rest go through runCommand, whose result tells a finished run from one that was cancelled or
 * withdrawn. Two small callers show what a nested run does to the command around it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/prompts.h"
#include "core/run.h"
#include "horizontal/azimuth.h"
#include "horizontal/geometry.h"
#include "support/scripted_dialogue.h"

namespace cheheng {
namespace {

using test::kCancel;
using test::Prompts;
using test::ScriptedDialogue;

struct AzimuthCase {
    const char *x0, *y0, *x1, *y1;
    const char* logged;
};

// x counts north and y east, so (0,0) to (0,100) is 90 and not 0. The four axis directions matter
// because one of the two differences is zero there, which a plain quotient of differences cannot
// handle in both cases.
TEST(Zxfwj, LogsTheAzimuthOfTheLineInEveryQuadrant) {
    const AzimuthCase cases[] = {
        {"0", "0", "100", "0", "0.000000"},
        {"0", "0", "0", "100", "90.000000"},
        {"0", "0", "-100", "0", "180.000000"},
        {"0", "0", "0", "-100", "270.000000"},
        {"0", "0", "100", "100", "45.000000"},
        {"0", "0", "100", "-100", "315.000000"},
        {"0", "0", "-100", "100", "135.000000"},
        {"0", "0", "-100", "-100", "225.000000"},
        {"1000", "2000", "1100", "2050", "26.565051"},
        {"3412345.678", "512345.678", "3412845.123", "512789.456", "41.622444"},
        {"0", "0", "100", "-0.001", "359.999427"},
    };
    for (const auto& k : cases) {
        ParameterSet s;
        ScriptedDialogue ui{k.x0, k.y0, k.x1, k.y1};
        EXPECT_TRUE(runCommand(s, ui, zxfwj));
        EXPECT_EQ(ui.log(), std::string("\r\n方位角q=") + k.logged) << k.x1 << "," << k.y1;
        EXPECT_TRUE(ui.caretAtEnd());
        // The range is half open: a line due north must give 0, not 360. The last case comes
        // closest to the upper end, 0.001 west over 100 north, which is 360 - 0.000573 =
        // 359.999427.
        EXPECT_GE(s[P::q], 0.0);
        EXPECT_LT(s[P::q], 360.0);
    }
}

TEST(Zxfwj, AsksTheFourPointsOfferingTheirValues) {
    ParameterSet s;
    s[P::x0] = 1;
    s[P::y0] = 2.5;
    // The sum is 0.30000000000000004 as a double, yet it must be offered as "0.3".
    s[P::x1] = 0.1 + 0.2;
    s[P::y1] = -4;
    ScriptedDialogue ui{"1", "2.5", "0.3", "-4"};
    EXPECT_TRUE(runCommand(s, ui, zxfwj));
    EXPECT_EQ(
        ui.prompts(),
        (Prompts{
            {"起点x0？", "1"}, {"起点y0？", "2.5"}, {"线段另一点x1？", "0.3"}, {"线段另一点y1？", "-4"}}));
    // Exact on purpose: the value is read from the confirmed text, so the tiny excess of 0.1 + 0.2
    // is gone once the offer has been accepted.
    EXPECT_EQ(s[P::x1], 0.3);
}

TEST(Zxfwj, KeepsTheExactFormulaOfTheRule) {
    // (atan(dx/dy) / pi) * 180 with the 15-digit pi, first point minus second.
    const double q = *lineAzimuth(1000, 2000, 1100, 2050);
    // Here the quotient is -100 / -50 = 2, its arctangent 63.434949 degrees, and 90 minus that
    // gives 26.565051. The comparison has no tolerance, so a regrouped expression or a pi with
    // more digits can fail it in the last bits.
    EXPECT_EQ(q, 90 - (std::atan((1000.0 - 1100.0) / (2000.0 - 2050.0)) / 3.14159265358979) * 180);
    // Coincident points have no direction, so the result is empty; a caller has to test it before
    // dereferencing.
    EXPECT_EQ(lineAzimuth(5, 7, 5, 7), std::nullopt);
}

TEST(Zxfwj, AsksTheFourPointsAgainWhileTheyCoincideOfferingWhatWasEntered) {
    // One pair has all four values equal and the other only the points equal. Both must be refused
    // here, whereas the quiet variant tells them apart.
    const struct {
        const char *x0, *y0; // the second point is the same
    } cases[] = {{"0", "0"}, {"5", "7"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.x0) + "," + k.y0);
        ParameterSet s;
        s[P::q] = 12.5;
        // The first round enters the same point twice; the four answers added next make a valid
        // line, so the loop ends after one refusal.
        ScriptedDialogue ui{k.x0, k.y0, k.x0, k.y0};
        ui.add({"1000", "2000", "1100", "2050"});
        ui.setLog("old log");
        EXPECT_TRUE(runCommand(s, ui, zxfwj));
        EXPECT_EQ(ui.messages(), std::vector<std::string>{"输入有误,x0,y0,x1,y1相等,请重输!"});
        EXPECT_EQ(ui.prompts(), (Prompts{{"起点x0？", "0"},
                                         {"起点y0？", "0"},
                                         {"线段另一点x1？", "0"},
                                         {"线段另一点y1？", "0"},
                                         {"起点x0？", k.x0},
                                         {"起点y0？", k.y0},
                                         {"线段另一点x1？", k.x0},
                                         {"线段另一点y1？", k.y0}}));
        // The refusal goes to a message and leaves no trace in the log, which gains just the one
        // result line.
        EXPECT_EQ(ui.log(), "old log\r\n方位角q=26.565051");
        EXPECT_TRUE(ui.caretAtEnd());
        EXPECT_EQ(ui.answersLeft(), 0u);
    }
}

TEST(Zxfwj, CancelWhenAskedAgainEndsItKeepingTheCoincidentPoints) {
    ParameterSet s;
    s[P::q] = 12.5;
    ScriptedDialogue ui{"5", "7", "5", "7", kCancel};
    EXPECT_FALSE(runCommand(s, ui, zxfwj));
    EXPECT_EQ(ui.log(), "");
    EXPECT_EQ(s[P::q], 12.5);
    // Each confirmed answer is stored at once, so a cancel does not roll the entries back; q is
    // untouched because it is written only after the points have been accepted.
    EXPECT_EQ(s[P::x1], 5.0); // the values just entered stay
}

// With the third Context member set to true the points come straight from the ParameterSet, so the
// empty script is never consulted. From (0,0) to (-100,100) the line runs south-east, hence 135.
TEST(Zxfwj, QuietAsksAndLogsNothingButWritesQAndMovesTheCaret) {
    ParameterSet s;
    s[P::x0] = 0;
    s[P::y0] = 0;
    s[P::x1] = -100;
    s[P::y1] = 100;
    ScriptedDialogue ui;
    ui.setLog("abc");
    Context c{s, ui, true};
    zxfwj(c);
    EXPECT_TRUE(ui.prompts().empty());
    EXPECT_EQ(ui.log(), "abc");
    EXPECT_TRUE(ui.caretAtEnd());
    EXPECT_NEAR(s[P::q], 135.0, 1e-9);
}

// Start and end coincide at (5,7), but the four numbers are not all equal. The quiet run then
// returns normally without a message, and a caller goes on with the old q of 33.25.
TEST(Zxfwj, QuietLetsCoincidentPointsPassAndKeepsQ) {
    ParameterSet s;
    s[P::x0] = 5;
    s[P::y0] = 7;
    s[P::x1] = 5;
    s[P::y1] = 7;
    s[P::q] = 33.25;
    ScriptedDialogue ui;
    Context c{s, ui, {}};
    zxfwjQuiet(c);
    EXPECT_EQ(s[P::q], 33.25);
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_FALSE(c.quietAzimuth);
}

// Four equal values are the one coincidence the quiet run refuses. The exception is caught by hand
// because its withdrawn field has to be inspected, and the flag must be false again even though
// the function was left by a throw.
TEST(Zxfwj, QuietStillRejectsFourEqualValuesWithdrawingTheCommandAndClearsTheFlag) {
    ParameterSet s; // all four are 0
    ScriptedDialogue ui;
    Context c{s, ui, {}};
    try {
        zxfwjQuiet(c);
        ADD_FAILURE() << "four equal values passed";
    } catch (const CommandEnded& ended) {
        EXPECT_TRUE(ended.withdrawn);
    }
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>{"输入有误,测点与起点重合,无法计算方位角,请检查测点和起点的坐标!"});
    EXPECT_FALSE(c.quietAzimuth);
}

TEST(Zxfwj, CancelAtAnyPromptEndsItThere) {
    // at is the number of answers given before the cancel. With at = 2 the script is 10, 20,
    // cancel: three prompts appear, and x0 keeps its 10.
    for (int at = 0; at < 4; ++at) {
        ParameterSet s;
        s[P::q] = 1;
        ScriptedDialogue ui;
        const char* answers[] = {"10", "20", "30", "40"};
        for (int k = 0; k < at; ++k)
            ui.add(answers[k]);
        ui.add(kCancel);
        EXPECT_FALSE(runCommand(s, ui, zxfwj));
        EXPECT_EQ(ui.prompts().size(), static_cast<std::size_t>(at) + 1);
        EXPECT_EQ(ui.log(), "");
        EXPECT_EQ(s[P::q], 1.0);
        EXPECT_EQ(ui.answersLeft(), 0u);
        EXPECT_EQ(s[P::x0], at > 0 ? 10.0 : 0.0); // confirmed values stay
    }
}

// A caller of the line azimuth, as the straight runs it.
void caller(Context& c) {
    // The prompt comes before the nested command, so the test can see that a repeat starts at the
    // first point and not at the caller's own question.
    promptValue(c, "计算桩号？", P::p);
    c.ui.appendLog("\r\nbefore");
    zxfwj(c);
    c.ui.appendLog("\r\nafter");
}

TEST(Zxfwj, AskingAgainKeepsTheCommandThatRanItGoing) {
    ParameterSet s;
    // 150 answers the caller, the four 3s make coincident points, and the last four give a line
    // due north. Both the line before and the line after the nested run must appear, once each.
    ScriptedDialogue ui{"150", "3", "3", "3", "3", "0", "0", "100", "0"};
    EXPECT_TRUE(runCommand(s, ui, caller));
    EXPECT_EQ(ui.promptTexts(), (std::vector<std::string>{"计算桩号？", "起点x0？", "起点y0？",
                                                          "线段另一点x1？", "线段另一点y1？", "起点x0？",
                                                          "起点y0？", "线段另一点x1？", "线段另一点y1？"}));
    EXPECT_EQ(ui.log(), "\r\nbefore\r\n方位角q=0.000000\r\nafter");
    EXPECT_EQ(ui.answersLeft(), 0u);
}

// A caller of the quiet line azimuth, as the inverse computations run it.
void quietCaller(Context& c) {
    // This line is written before the nested refusal, which gives the withdrawal something to
    // remove.
    c.ui.appendLog("\r\nbefore");
    zxfwjQuiet(c);
    c.ui.appendLog("\r\nafter");
}

TEST(Zxfwj, QuietRejectionTakesTheLinesOfTheCallersRunBackOutOfTheLog) {
    ParameterSet s;
    // Equal but not zero, which shows that the refusal depends on the four values being equal and
    // not on their being unset.
    s[P::x0] = s[P::y0] = s[P::x1] = s[P::y1] = 4;
    ScriptedDialogue ui;
    ui.setLog("old log");
    EXPECT_FALSE(runCommand(s, ui, quietCaller));
    EXPECT_EQ(ui.messages().size(), 1u);
    // The whole run is undone in the log: the caller's first line disappears, its second is never
    // reached, and the text from before the run stays.
    EXPECT_EQ(ui.log(), "old log");
    EXPECT_TRUE(ui.caretAtEnd());
}

} // namespace
} // namespace cheheng
