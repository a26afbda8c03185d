/*
 * Exercises the straight commands: zx for a point on the centre line and zxbx for a point beside
 * it. They nest: zxbx asks width and side and then runs the centre line, which asks two stations
 * and then runs the line azimuth with its four coordinates. The log grows in that same order,
 * azimuth first and side point last. The tests also follow how a cancel, a refused entry and an
 * overflow deep in this chain reach the outer command, and what each leaves in the log and the
 * ParameterSet.
 */
#include <gtest/gtest.h>

#include "core/prompts.h"
#include "core/run.h"
#include "horizontal/straight.h"
#include "support/scripted_dialogue.h"

namespace cheheng {
namespace {

using test::kCancel;
using test::Prompts;
using test::ScriptedDialogue;

// The log of a point 50 along a line at 45 degrees: 50 / √2 = 35.355 in both coordinates. Each
// line starts with its line break, so there is none at the end.
const std::string kCentre = "\r\n方位角q=45.000000"
                            "\r\nx(水平直线段中线北坐标)=35.355"
                            "\r\ny(水平直线段中线东坐标)=35.355";

TEST(Zx, AsksTheStationsThenTheLineAzimuthAndLogsThePoint) {
    ParameterSet s;
    ScriptedDialogue ui{"150", "100", "0", "0", "100", "100"};
    EXPECT_TRUE(runCommand(s, ui, zx));
    EXPECT_EQ(ui.prompts(), (Prompts{{"计算桩号？", "0"},
                                     {"起点桩号？", "0"},
                                     {"起点x0？", "0"},
                                     {"起点y0？", "0"},
                                     {"线段另一点x1？", "0"},
                                     {"线段另一点y1？", "0"}}));
    EXPECT_EQ(ui.log(), kCentre);
    EXPECT_TRUE(ui.caretAtEnd());
    EXPECT_EQ(s[P::p], 150);
    EXPECT_EQ(s[P::o], 100);
    EXPECT_NEAR(s[P::q], 45, 1e-9);
    EXPECT_EQ(s[P::l], Loose{50.0});
    EXPECT_NEAR(*looseNumber(s[P::x]), 35.35533905932738, 1e-9);
    EXPECT_NEAR(*looseNumber(s[P::y]), 35.35533905932738, 1e-9);
}

// The signed lengths are station minus 12345.678: 333.222 ahead, -345.678 behind, and 0, where the
// start coordinates must come back unchanged.
TEST(Zx, LogsARealStraightAheadBehindAndAtTheStart) {
    struct Case {
        const char* station;
        double l;
        const char* logged;
    };
    const Case cases[] = {
        {"12678.9", 333.222, "\r\nx(水平直线段中线北坐标)=3412594.774\r\ny(水平直线段中线东坐标)=512567.010"},
        {"12000", -345.678, "\r\nx(水平直线段中线北坐标)=3412087.271\r\ny(水平直线段中线东坐标)=512116.072"},
        {"12345.678", 0, "\r\nx(水平直线段中线北坐标)=3412345.678\r\ny(水平直线段中线东坐标)=512345.678"},
    };
    for (const Case& k : cases) {
        ParameterSet s;
        // Differs from every station typed below, so the offered text and the stored entry cannot
        // be confused.
        s[P::p] = 12000.5;
        s[P::o] = 12345.678;
        s[P::x0] = 3412345.678;
        s[P::y0] = 512345.678;
        s[P::x1] = 3412845.123;
        s[P::y1] = 512789.456;
        // The station is typed, the rest accepted as offered.
        ScriptedDialogue ui{k.station, "12345.678", "3412345.678", "512345.678", "3412845.123", "512789.456"};
        EXPECT_TRUE(runCommand(s, ui, zx));
        EXPECT_EQ(ui.prompts()[0], (test::Prompt{"计算桩号？", "12000.5"}));
        // Offers of seven digits before the point must keep their three decimals; otherwise
        // accepting an offer would shift the line.
        EXPECT_EQ(ui.prompts()[4], (test::Prompt{"线段另一点x1？", "3412845.123"}));
        EXPECT_EQ(ui.log(), std::string("\r\n方位角q=41.622444") + k.logged) << k.station;
        EXPECT_NEAR(*looseNumber(s[P::l]), k.l, 1e-9);
    }
}

TEST(Zx, EndsWithTheLineAzimuthWhenItIsCancelled) {
    ParameterSet s;
    s[P::x] = 1.0;
    // The cancel falls on the second coordinate, inside the nested azimuth. The stations are
    // already confirmed and stay, but the length and the point are not touched, since they are
    // written after the azimuth returns.
    ScriptedDialogue ui{"150", "100", "0", kCancel};
    EXPECT_FALSE(runCommand(s, ui, zx));
    EXPECT_EQ(ui.promptTexts().back(), "起点y0？");
    EXPECT_EQ(ui.log(), "");
    EXPECT_EQ(s[P::x], Loose{1.0});
    EXPECT_EQ(s[P::l], Loose{});
    EXPECT_EQ(s[P::p], 150); // what was confirmed stays
}

TEST(Zx, CoincidentPointsAreAskedAgainAndTheStraightGoesOn) {
    ParameterSet s;
    ScriptedDialogue ui{"150", "100", "0", "0", "0", "0", "0", "0", "100", "100"};
    EXPECT_TRUE(runCommand(s, ui, zx));
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"输入有误,x0,y0,x1,y1相等,请重输!"});
    const Prompts prompts = ui.prompts();
    EXPECT_EQ(
        Prompts(prompts.begin() + 6, prompts.end()),
        (Prompts{{"起点x0？", "0"}, {"起点y0？", "0"}, {"线段另一点x1？", "0"}, {"线段另一点y1？", "0"}}));
    EXPECT_EQ(ui.log(), kCentre);
    EXPECT_EQ(ui.answersLeft(), 0u);
}

// The nested line azimuth has logged its line when the centre line overflows: the
// run is withdrawn, that line with it, and so are the refusal lines before it.
TEST(Zx, AResultThatOverflowsTakesTheRunsLinesBackOutOfTheLog) {
    const struct {
        const char* what;
        CommandFn command;
        std::vector<std::string> answers;
    } cases[] = {
        {"zx", zx, {"1.7e308", "-1.7e308", "0", "0", "100", "0"}},
        {"zxbx", zxbx, {"5", "3", "1", "1.7e308", "-1.7e308", "0", "0", "100", "0"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ParameterSet s;
        ScriptedDialogue ui;
        for (const std::string& answer : k.answers)
            ui.add(test::Answer{answer});
        ui.setLog("old log\r\n");
        EXPECT_FALSE(runCommand(s, ui, k.command));
        EXPECT_EQ(ui.messages(), std::vector<std::string>{"输入有误,计算结果超出数值范围,请检查输入的数据!"});
        EXPECT_EQ(ui.log(), "old log\r\n");
        EXPECT_TRUE(ui.caretAtEnd());
        EXPECT_EQ(ui.answersLeft(), 0u);
        // The overflowing values are not stored either: the results stay as empty as they were
        // before the run.
        EXPECT_EQ(s[P::l], Loose{});
        EXPECT_EQ(s[P::x], Loose{});
        EXPECT_EQ(s[P::px], Loose{});
    }
}

TEST(Zxbx, AsksWidthAndSideBeforeTheCentreLineAndLogsFiveLines) {
    ParameterSet s;
    ScriptedDialogue ui{"5", "1", "150", "100", "0", "0", "100", "100"};
    EXPECT_TRUE(runCommand(s, ui, zxbx));
    EXPECT_EQ(ui.prompts(), (Prompts{{"宽？", "0"},
                                     {"1左,2右？", ""},
                                     {"计算桩号？", "0"},
                                     {"起点桩号？", "0"},
                                     {"起点x0？", "0"},
                                     {"起点y0？", "0"},
                                     {"线段另一点x1？", "0"},
                                     {"线段另一点y1？", "0"}}));
    // Three centre-line lines and two for the side point, then a closing line break that zx does
    // not write. The left of 45 degrees is -45, so x gains 3.536 and y loses it.
    EXPECT_EQ(ui.log(), kCentre + "\r\nx(直边线)=38.891\r\ny(直边线)=31.820\r\n");
    EXPECT_TRUE(ui.caretAtEnd());
    EXPECT_EQ(s[P::c], 5);
    EXPECT_NEAR(*looseNumber(s[P::px]), 38.89087296526011, 1e-9);
    EXPECT_NEAR(*looseNumber(s[P::py]), 31.81980515339464, 1e-9);
}

TEST(Zxbx, RefusesASideOtherThanOneOrTwoAndAsksAgainOfferingIt) {
    ParameterSet s;
    // Refuses a wrong number, an empty answer and a word, then takes " 2.0 " as the right side:
    // the entry is judged by its numeric value, with blanks ignored.
    ScriptedDialogue ui{"5", "3", "", "左", " 2.0 ", "150", "100", "0", "0", "100", "100"};
    EXPECT_TRUE(runCommand(s, ui, zxbx));
    const std::vector<std::string> texts = ui.promptTexts();
    EXPECT_EQ(
        std::vector<std::string>(texts.begin(), texts.begin() + 6),
        (std::vector<std::string>{"宽？", "1左,2右？", "1左,2右？", "1左,2右？", "1左,2右？", "计算桩号？"}));
    // Each refused entry becomes the offer of the next prompt, the empty one included.
    EXPECT_EQ(ui.prompts()[2].offered, "3");
    EXPECT_EQ(ui.prompts()[3].offered, "");
    EXPECT_EQ(ui.prompts()[4].offered, "左");
    const std::string refusal = "\r\n输入有误,1左,2右,请重输!";
    EXPECT_EQ(ui.log(),
              refusal + refusal + refusal + kCentre + "\r\nx(直边线)=31.820\r\ny(直边线)=38.891\r\n");
}

TEST(Zxbx, LogsBothSidesOfARealStraightAndAsksTheSideAfreshEachRun) {
    // Shared by both runs, so the second starts with everything the first one stored. The side
    // must still be offered empty.
    ParameterSet s;
    const char* straight[] = {"12345.678", "3412345.678", "512345.678", "3412845.123", "512789.456"};
    const std::pair<const char*, const char*> cases[] = {
        {"1", "\r\nx(直边线)=3412602.911\r\ny(直边线)=512557.853\r\n"},
        {"2", "\r\nx(直边线)=3412586.637\r\ny(直边线)=512576.168\r\n"},
    };
    for (const auto& [side, logged] : cases) {
        ScriptedDialogue ui{"12.25", side, "12678.9"};
        for (const char* entry : straight)
            ui.add(entry);
        EXPECT_TRUE(runCommand(s, ui, zxbx));
        EXPECT_EQ(ui.prompts()[1], (test::Prompt{"1左,2右？", ""}));
        EXPECT_EQ(ui.log().substr(ui.log().rfind("\r\nx(直边线)")), logged);
    }
}

TEST(Zxbx, CancelInsideTheLineAzimuthEndsTheWholeCommand) {
    ParameterSet s;
    s[P::px] = 7.0;
    // The 9 is refused as a side and the 2 accepted; the cancel then comes at the last coordinate.
    ScriptedDialogue ui{"5", "9", "2", "150", "100", "0", "0", "100", kCancel};
    EXPECT_FALSE(runCommand(s, ui, zxbx));
    // A cancel leaves the refusal line standing, whereas an overflow takes the lines of its run
    // back out.
    EXPECT_EQ(ui.log(), "\r\n输入有误,1左,2右,请重输!");
    EXPECT_EQ(ui.answersLeft(), 0u);
    EXPECT_EQ(s[P::px], Loose{7.0});
    EXPECT_EQ(s[P::py], Loose{});
    EXPECT_EQ(s[P::c], 5);
}

} // namespace
} // namespace cheheng
