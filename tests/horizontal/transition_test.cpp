/*
 * Runs the commands hhqx and hhqxbx through runCommand against a scripted dialogue: each test
 * queues the typed answers, then checks prompts, messages, log and stored parameters. hhqx turns
 * eight entries into a point on the transition curve; hhqxbx logs that same point first, then asks
 * a width and a side and logs the edge point. Answers are used up strictly in the order queued, so
 * a prompt added, dropped or moved in a command shifts every later answer here. Coordinates are x
 * north and y east, azimuths are degrees clockwise from north.
 */
#include <gtest/gtest.h>

#include "core/prompts.h"
#include "core/run.h"
#include "horizontal/transition.h"
#include "support/scripted_dialogue.h"

namespace cheheng {
namespace {

using test::kCancel;
using test::Prompts;
using test::ScriptedDialogue;

// The textbook curve: ls 100 to radius 500 from (1000, 2000) at station 1050,
// tangent 30; the station given.
void addTextbookCurve(ScriptedDialogue& ui, const char* station, const char* turn) {
    // The sense comes last, so a test can follow this call with more answers: a second sense after
    // a refused one, or the width and side of hhqxbx.
    ui.add({station, "1050", "100", "500", "30", "1000", "2000", turn});
}

// A real curve: ls 180 to radius 600 from (2856123.456, 498765.432) at station
// 24567.8, tangent 287.654321; the station given.
void addRealCurve(ScriptedDialogue& ui, const char* station, const char* turn) {
    ui.add({station, "24567.8", "180", "600", "287.654321", "2856123.456", "498765.432", turn});
}

// At l = ls = 100 and r = 500 the point lies about 99.90 along the tangent and 3.33 to its right.
// With the azimuth of 30, x gains 99.90 * cos 30 - 3.33 * sin 30, about 84.85, and y gains 99.90 *
// sin 30 + 3.33 * cos 30, about 52.83.
const std::string kTextbookRight = "\r\nx(缓和曲线中线之北坐标)=1084.850\r\ny(缓和曲线中线之东坐标)=2052.835";

TEST(Hhqx, AsksEightEntriesOfferingTheCurrentValuesAndLogsThePoint) {
    ParameterSet s;
    s[P::ls] = 75;
    // As a double this sum is 0.30000000000000004; it has to be offered as 0.3, without the
    // rounding tail.
    s[P::r] = 0.1 + 0.2;
    s[P::n] = std::string("2");
    ScriptedDialogue ui;
    addTextbookCurve(ui, "1150", "1");
    EXPECT_TRUE(runCommand(s, ui, hhqx));
    EXPECT_EQ(ui.prompts(), (Prompts{{"计算桩号？", "0"},
                                     {"起点桩号？", "0"},
                                     {"缓和曲线长ls？", "75"},
                                     {"曲线半径？", "0.3"},
                                     {"起点方位角？", "0"},
                                     {"起点x？", "0"},
                                     {"起点Y？", "0"},
                                     {"1顺,2逆？", "2"}}));
    EXPECT_EQ(ui.log(), kTextbookRight);
    EXPECT_TRUE(ui.caretAtEnd());
    EXPECT_EQ(s[P::l], Loose{100.0});
    EXPECT_EQ(s[P::q], 30);
    // The sense is stored as the text typed, whereas the other entries become numbers.
    EXPECT_EQ(s[P::n], Loose{std::string("1")});
}

// The sign of the station difference is dropped: 950 - 1050 = -100 is stored as l = 100 and gives
// the same point as station 1150, while p keeps the 950 typed. A bad sense is refused in the log,
// not in a message, and is what the repeated prompt offers.
TEST(Hhqx, LaysAStationBehindTheStartForwardsAndRefusesABadTurningSense) {
    ParameterSet s;
    ScriptedDialogue ui;
    addTextbookCurve(ui, "950", "0");
    ui.add("1");
    EXPECT_TRUE(runCommand(s, ui, hhqx));
    EXPECT_EQ(ui.prompts().back(), (test::Prompt{"1顺,2逆？", "0"}));
    EXPECT_EQ(ui.log(), "\r\n输入有误,1顺,2逆,请重输!" + kTextbookRight);
    EXPECT_EQ(s[P::l], Loose{100.0});
    EXPECT_EQ(s[P::p], 950);
}

TEST(Hhqx, LogsARealCurveTurningEitherWayAheadAndBehind) {
    struct Case {
        const char *station, *turn, *logged;
    };
    // Stations 24700.05 and 24435.55 lie 132.25 after and before the start at 24567.8, so the
    // first two rows must log the same point. In the last row the length is 0 and the start point
    // itself comes back.
    const Case cases[] = {
        {"24700.05", "1", "\r\nx(缓和曲线中线之北坐标)=2856166.937\r\ny(缓和曲线中线之东坐标)=498640.575"},
        {"24435.55", "1", "\r\nx(缓和曲线中线之北坐标)=2856166.937\r\ny(缓和曲线中线之东坐标)=498640.575"},
        {"24700.05", "2", "\r\nx(缓和曲线中线之北坐标)=2856160.138\r\ny(缓和曲线中线之东坐标)=498638.411"},
        {"24567.8", "2", "\r\nx(缓和曲线中线之北坐标)=2856123.456\r\ny(缓和曲线中线之东坐标)=498765.432"},
    };
    for (const Case& k : cases) {
        ParameterSet s;
        ScriptedDialogue ui;
        addRealCurve(ui, k.station, k.turn);
        EXPECT_TRUE(runCommand(s, ui, hhqx));
        EXPECT_EQ(ui.log(), k.logged) << k.station << " " << k.turn;
    }
}

// Zeros are dealt with after all eight entries are in, and only the entries that are zero are
// asked again. The check then runs afresh, so each round has one message, naming what is still
// zero at that time.
TEST(Hhqx, ALengthOrRadiusOfZeroIsAskedAgainNamingItUntilNeitherIsZero) {
    struct Case {
        const char *ls, *r;
        std::vector<test::Answer> again;
        Prompts asked;
        std::vector<std::string> messages;
    };
    const std::string noLength = "输入有误,缓和曲线长ls不能为0,请重输!";
    const std::string noRadius = "输入有误,曲线半径不能为0,请重输!";
    const std::string neither = "输入有误,缓和曲线长ls和曲线半径不能为0,请重输!";
    const Case cases[] = {
        {"0", "500", {"100"}, {{"缓和曲线长ls？", "0"}}, {noLength}},
        {"100", "0", {"500"}, {{"曲线半径？", "0"}}, {noRadius}},
        {"0", "0", {"100", "500"}, {{"缓和曲线长ls？", "0"}, {"曲线半径？", "0"}}, {neither}},
        // Both asked again, the radius still 0: then the radius alone.
        {"0",
         "0",
         {"100", "0", "500"},
         {{"缓和曲线长ls？", "0"}, {"曲线半径？", "0"}, {"曲线半径？", "0"}},
         {neither, noRadius}},
        {"0", "500", {"0", "100"}, {{"缓和曲线长ls？", "0"}, {"缓和曲线长ls？", "0"}}, {noLength, noLength}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.ls) + " " + k.r);
        ParameterSet s;
        ScriptedDialogue ui{"1150", "1050", k.ls, k.r, "30", "1000", "2000", "2"};
        for (const test::Answer& answer : k.again)
            ui.add(answer);
        EXPECT_TRUE(runCommand(s, ui, hhqx));
        EXPECT_EQ(ui.answersLeft(), 0u);
        // The first eight prompts are the ordinary ones; whatever follows them was asked because
        // of a zero.
        EXPECT_EQ(Prompts(ui.prompts().begin() + 8, ui.prompts().end()), k.asked);
        EXPECT_EQ(ui.messages(), k.messages);
        // Every case ends with ls 100 and r 500, hence one expected point for all. It is the
        // textbook curve turning left, the mirror image of kTextbookRight across the tangent.
        EXPECT_EQ(ui.log(), "\r\nx(缓和曲线中线之北坐标)=1088.181\r\ny(缓和曲线中线之东坐标)=2047.065");
        EXPECT_EQ(s[P::ls], 100);
        EXPECT_EQ(s[P::r], 500);
    }
}

// A radius of 1e-200 is not zero and so passes the zero check, but the result does not fit the
// number range. The command must then fail as a whole: the log returns to its earlier text, and l
// and y keep what they held before the run.
TEST(Hhqx, AResultOutOfRangeEndsTheCommandTakingItsLinesBack) {
    ParameterSet s;
    s[P::y] = 3.0;
    ScriptedDialogue ui{"1150", "1050", "100", "1e-200", "30", "1000", "2000", "3", "2"};
    ui.setLog("old");
    EXPECT_FALSE(runCommand(s, ui, hhqx));
    EXPECT_EQ(ui.answersLeft(), 0u);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"输入有误,计算结果超出数值范围,请检查输入的数据!"});
    EXPECT_EQ(ui.log(), "old"); // the refusal of the sense "3" too
    EXPECT_TRUE(ui.caretAtEnd());
    EXPECT_EQ(s[P::l], Loose{});
    EXPECT_EQ(s[P::y], Loose{3.0});
}

// The edge point is set off at right angles to the curve's own direction at the station, not to
// the start tangent. That direction has turned by 100 / (2 * 500) = 0.1 rad, or 5.73 degrees, to
// 35.73; 5 to the left of (1084.850, 2052.835) is then (1087.770, 2048.776).
TEST(Hhqxbx, LogsTheCentreLineBeforeAskingWidthAndSide) {
    ParameterSet s;
    ScriptedDialogue ui;
    addTextbookCurve(ui, "1150", "1");
    ui.add({"5", "3", "1"});
    EXPECT_TRUE(runCommand(s, ui, hhqxbx));
    EXPECT_EQ(ui.promptTexts(), (std::vector<std::string>{"计算桩号？", "起点桩号？", "缓和曲线长ls？",
                                                          "曲线半径？", "起点方位角？", "起点x？", "起点Y？",
                                                          "1顺,2逆？", "宽？", "1左,2右？", "1左,2右？"}));
    EXPECT_EQ(ui.prompts()[9].offered, "");
    EXPECT_EQ(ui.prompts()[10].offered, "3");
    EXPECT_EQ(ui.log(), kTextbookRight +
                            "\r\n输入有误,1左,2右,请重输!\r\nx(缓边线)=1087.770\r\ny(缓边线)=2048.776\r\n");
    EXPECT_TRUE(ui.caretAtEnd());
    EXPECT_EQ(s[P::c], 5);
    // q still holds the start azimuth typed, not the direction at the station.
    EXPECT_EQ(s[P::q], 30);

    // Cancelled at the width, the centre line is already logged and stays.
    ScriptedDialogue cancelled;
    addTextbookCurve(cancelled, "1150", "2");
    cancelled.add(kCancel);
    s[P::px] = 8.0;
    EXPECT_FALSE(runCommand(s, cancelled, hhqxbx));
    EXPECT_EQ(cancelled.log(), "\r\nx(缓和曲线中线之北坐标)=1088.181\r\ny(缓和曲线中线之东坐标)=2047.065");
    EXPECT_EQ(s[P::px], Loose{8.0});
}

// A cancel in the centre line part has to stop the whole command; going on to the width would work
// from a point that was never computed.
TEST(Hhqxbx, CancelInsideTheCentreLineEndsItBeforeTheWidth) {
    ParameterSet s;
    ScriptedDialogue ui{"1150", "1050", "100", "500", "30", "1000", "2000", kCancel};
    EXPECT_FALSE(runCommand(s, ui, hhqxbx));
    EXPECT_EQ(ui.promptTexts().back(), "1顺,2逆？");
    EXPECT_EQ(ui.log(), "");
    EXPECT_EQ(s[P::px], Loose{});
}

TEST(Hhqxbx, LogsBothSidesTurningEitherWay) {
    struct Case {
        bool real;
        const char *station, *turn, *width, *side, *logged;
    };
    const Case cases[] = {
        {false, "1150", "1", "5", "2", "\r\nx(缓边线)=1081.931\r\ny(缓边线)=2056.894\r\n"},
        {false, "1150", "2", "5", "1", "\r\nx(缓边线)=1090.237\r\ny(缓边线)=2042.507\r\n"},
        {false, "1150", "2", "5", "2", "\r\nx(缓边线)=1086.126\r\ny(缓边线)=2051.623\r\n"},
        {false, "1050", "1", "5", "1", "\r\nx(缓边线)=1002.500\r\ny(缓边线)=1995.670\r\n"}, // at the start
        {false, "1050", "1", "5", "2", "\r\nx(缓边线)=997.500\r\ny(缓边线)=2004.330\r\n"},
        {true, "24700.05", "1", "11.75", "1", "\r\nx(缓边线)=2856156.066\r\ny(缓边线)=498636.118\r\n"},
        {true, "24700.05", "1", "11.75", "2", "\r\nx(缓边线)=2856177.809\r\ny(缓边线)=498645.033\r\n"},
        {true, "24700.05", "2", "11.75", "1", "\r\nx(缓边线)=2856148.690\r\ny(缓边线)=498635.765\r\n"},
        {true, "24700.05", "2", "11.75", "2", "\r\nx(缓边线)=2856171.586\r\ny(缓边线)=498641.057\r\n"},
    };
    for (const Case& k : cases) {
        ParameterSet s;
        ScriptedDialogue ui;
        (k.real ? addRealCurve : addTextbookCurve)(ui, k.station, k.turn);
        ui.add({k.width, k.side});
        EXPECT_TRUE(runCommand(s, ui, hhqxbx));
        const std::string& log = ui.log();
        // The log starts with the centre line, checked elsewhere, so the comparison begins at the
        // edge point.
        EXPECT_EQ(log.substr(log.find("\r\nx(缓边线)")), k.logged)
            << k.station << " " << k.turn << " " << k.side;
    }
}

} // namespace
} // namespace cheheng
