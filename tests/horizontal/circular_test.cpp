/*
 * Exercises the circular curve commands: yqx for a point on the centre line and yqxbx for a point
 * beside it, which runs the centre-line dialogue inside its own. The script must follow the prompt
 * order, with yqxbx taking width and side before the seven centre-line entries. Results are
 * compared as log text with three decimals, so wording and rounding are fixed along with the
 * geometry. Refusals take two routes: a wrong turning sense adds a line to the log, while a zero
 * radius raises a message.
 */
#include <gtest/gtest.h>

#include "core/number_text.h"
#include "core/prompts.h"
#include "core/run.h"
#include "horizontal/circular.h"
#include "support/scripted_dialogue.h"

namespace cheheng {
namespace {

using test::kCancel;
using test::Prompts;
using test::ScriptedDialogue;

// The textbook curve: start (0, 0) at station 100, tangent north, radius 100.
void addTextbookCurve(ScriptedDialogue& ui, const char* turn) {
    // In prompt order: station, start station, radius, start azimuth, start x, start y, turning
    // sense. The arc is 150 - 100 = 50, or 0.5 radian, giving x = 100 sin 0.5 = 47.943 and y = 100
    // (1 - cos 0.5) = 12.242.
    ui.add({"150", "100", "100", "0", "0", "0", turn});
}

TEST(Yqx, AsksSevenEntriesOfferingTheCurrentValuesAndLogsThePoint) {
    ParameterSet s;
    s[P::p] = 12.5;
    s[P::q] = 0.1 + 0.2;
    s[P::n] = std::string("1.0"); // a turning sense typed last time is offered as typed
    ScriptedDialogue ui;
    addTextbookCurve(ui, "1");
    EXPECT_TRUE(runCommand(s, ui, yqx));
    EXPECT_EQ(ui.prompts(), (Prompts{{"计算桩号？", "12.5"},
                                     {"起点桩号？", "0"},
                                     {"曲线半径？", "0"},
                                     {"起点方位角？五位小数以上!", "0.3"},
                                     {"起点x？", "0"},
                                     {"起点Y？", "0"},
                                     {"1顺,2逆？", "1.0"}}));
    EXPECT_EQ(ui.log(), "\r\nx(水平圆曲线中线北坐标)=47.943\r\ny(水平圆曲线中线东坐标)=12.242");
    EXPECT_TRUE(ui.caretAtEnd());
    EXPECT_EQ(s[P::l], Loose{50.0});
    // The chord of the 50 long arc: 2 * 100 * sin(0.25) = 49.481, slightly less than the arc
    // itself.
    EXPECT_EQ(fixed3(*looseNumber(s[P::d])), "49.481");
    EXPECT_EQ(s[P::q], 0);
    EXPECT_EQ(s[P::n], Loose{std::string("1")});
}

TEST(Yqx, RefusesATurningSenseOtherThanOneOrTwoAndKeepsTheAcceptedEntryAsTyped) {
    ParameterSet s;
    ScriptedDialogue ui;
    addTextbookCurve(ui, "3");
    // Two refusals and one acceptance make nine prompts from seven entries. Blanks around the 2
    // are tolerated when it is judged but kept when it is stored, so the next run would offer it
    // with them.
    ui.add({"顺", " 2 "});
    EXPECT_TRUE(runCommand(s, ui, yqx));
    const Prompts& prompts = ui.prompts();
    ASSERT_EQ(prompts.size(), 9u);
    EXPECT_EQ(prompts[7], (test::Prompt{"1顺,2逆？", "3"}));
    EXPECT_EQ(prompts[8], (test::Prompt{"1顺,2逆？", "顺"}));
    const std::string refusal = "\r\n输入有误,1顺,2逆,请重输!";
    EXPECT_EQ(ui.log(),
              refusal + refusal + "\r\nx(水平圆曲线中线北坐标)=47.943\r\ny(水平圆曲线中线东坐标)=-12.242");
    EXPECT_EQ(s[P::n], Loose{std::string(" 2 ")});
}

// The arc is 13789.012 - 13456.789 = 332.223, which turns the tangent by 22.380924 degrees. The
// chord leaves at the start azimuth plus or minus half of that, so the two senses end over 100 m
// apart in x.
TEST(Yqx, LogsARealCurveTurningEitherWay) {
    const std::pair<const char*, const char*> cases[] = {
        {"1", "\r\nx(水平圆曲线中线北坐标)=3412446.927\r\ny(水平圆曲线中线东坐标)=512802.204"},
        {"2", "\r\nx(水平圆曲线中线北坐标)=3412553.827\r\ny(水平圆曲线中线东坐标)=512872.844"},
    };
    for (const auto& [turn, logged] : cases) {
        ParameterSet s;
        ScriptedDialogue ui{"13789.012",   "13456.789",  "850.5", "123.456789",
                            "3412678.912", "512567.345", turn};
        EXPECT_TRUE(runCommand(s, ui, yqx));
        EXPECT_EQ(ui.log(), logged);
        EXPECT_EQ(s[P::q], 123.456789);
    }
}

TEST(Yqx, ARadiusOfZeroIsAskedAgainOfferingItBeforeAnythingIsComputed) {
    ParameterSet s;
    s[P::x] = 4.0;
    // The first 0 is noticed only after all seven entries are in; then the radius alone is asked
    // again. The second 0 is refused the same way, and 100 lets the run go on.
    ScriptedDialogue ui{"150", "100", "0", "0", "0", "0", "1", "0", "100"};
    ui.setLog("old");
    EXPECT_TRUE(runCommand(s, ui, yqx));
    const Prompts prompts = ui.prompts();
    EXPECT_EQ(prompts.size(), 9u);
    EXPECT_EQ(prompts[7], (test::Prompt{"曲线半径？", "0"})); // after the sense, twice
    EXPECT_EQ(prompts[8], (test::Prompt{"曲线半径？", "0"}));
    EXPECT_EQ(ui.messages(), (std::vector<std::string>(2, "输入有误,曲线半径不能为0,请重输!")));
    EXPECT_EQ(ui.log(), "old\r\nx(水平圆曲线中线北坐标)=47.943\r\ny(水平圆曲线中线东坐标)=12.242");
    EXPECT_EQ(s[P::r], 100);
    EXPECT_EQ(ui.answersLeft(), 0u);
}

TEST(Yqxbx, AsksWidthAndSideThenTheCentreLineAndWritesTheWorkingAngle) {
    ParameterSet s;
    ScriptedDialogue ui{"5", "1"};
    addTextbookCurve(ui, "1");
    EXPECT_TRUE(runCommand(s, ui, yqxbx));
    EXPECT_EQ(ui.promptTexts(),
              (std::vector<std::string>{"宽？", "1左,2右？", "计算桩号？", "起点桩号？", "曲线半径？",
                                        "起点方位角？五位小数以上!", "起点x？", "起点Y？", "1顺,2逆？"}));
    // No side is offered, although the other entries do offer a value.
    EXPECT_EQ(ui.prompts()[1].offered, "");
    EXPECT_EQ(ui.log(), "\r\nx(水平圆曲线中线北坐标)=47.943\r\ny(水平圆曲线中线东坐标)=12.242"
                        "\r\nx(圆边线)=50.340\r\ny(圆边线)=7.854\r\n");
    EXPECT_TRUE(ui.caretAtEnd());
    // For a clockwise curve the working angle is 180 minus azimuth minus turned angle: 180 - 0 -
    // 28.647890 = 151.352110. It is kept apart from q, which must still hold the azimuth that was
    // entered.
    EXPECT_EQ(fixed6(s[P::g]), "151.352110");
    EXPECT_EQ(s[P::q], 0);
    EXPECT_EQ(s[P::c], 5);
}

// The working angle depends on the turning sense but not on the side. Clockwise it is 180 -
// 123.456789 - 22.380924 = 34.162287; anticlockwise it is 22.380924 - 123.456789 = -101.075865,
// left negative and not brought into 0 to 360.
TEST(Yqxbx, LogsBothSidesOfARealCurveTurningEitherWay) {
    struct Case {
        const char *turn, *side, *logged, *g;
    };
    const Case cases[] = {
        {"1", "1", "\r\nx(圆边线)=3412451.139\r\ny(圆边线)=512808.410\r\n", "34.162287"},
        {"1", "2", "\r\nx(圆边线)=3412442.716\r\ny(圆边线)=512795.998\r\n", "34.162287"},
        {"2", "1", "\r\nx(圆边线)=3412561.188\r\ny(圆边线)=512874.285\r\n", "-101.075865"},
        {"2", "2", "\r\nx(圆边线)=3412546.467\r\ny(圆边线)=512871.403\r\n", "-101.075865"},
    };
    for (const Case& k : cases) {
        ParameterSet s;
        ScriptedDialogue ui{"7.5",        k.side,        "13789.012",  "13456.789", "850.5",
                            "123.456789", "3412678.912", "512567.345", k.turn};
        EXPECT_TRUE(runCommand(s, ui, yqxbx));
        const std::string& log = ui.log();
        // The log also holds the centre-line result, so the comparison starts at the first
        // side-point line.
        EXPECT_EQ(log.substr(log.find("\r\nx(圆边线)")), k.logged) << k.turn << k.side;
        EXPECT_EQ(fixed6(s[P::g]), k.g);
    }
}

TEST(Yqxbx, CancelInsideTheCentreLineEndsTheWholeCommand) {
    ParameterSet s;
    s[P::g] = 9;
    s[P::px] = 1.0;
    // Cancels at the last of the nested prompts, the latest point at which the centre line can
    // still be abandoned. The outer command must stop too, leaving its earlier results as they
    // were.
    ScriptedDialogue ui{"5", "2", "150", "100", "100", "0", "0", "0", kCancel};
    EXPECT_FALSE(runCommand(s, ui, yqxbx));
    EXPECT_EQ(ui.promptTexts().back(), "1顺,2逆？");
    EXPECT_EQ(ui.log(), "");
    EXPECT_EQ(s[P::g], 9);
    EXPECT_EQ(s[P::px], Loose{1.0});
    EXPECT_EQ(s[P::py], Loose{});
}

TEST(Yqxbx, AZeroRadiusInsideTheCentreLineIsAskedAgainAndTheSideLineFollows) {
    ParameterSet s;
    // Width and side are not asked again after the refusal: the nested dialogue repairs its radius
    // and returns to the outer command as if nothing had happened.
    ScriptedDialogue ui{"5", "1", "150", "100", "0", "0", "0", "0", "1", "100"};
    EXPECT_TRUE(runCommand(s, ui, yqxbx));
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"输入有误,曲线半径不能为0,请重输!"});
    EXPECT_EQ(ui.prompts().back(), (test::Prompt{"曲线半径？", "0"}));
    EXPECT_EQ(ui.log(), "\r\nx(水平圆曲线中线北坐标)=47.943\r\ny(水平圆曲线中线东坐标)=12.242"
                        "\r\nx(圆边线)=50.340\r\ny(圆边线)=7.854\r\n");
    EXPECT_EQ(ui.answersLeft(), 0u);
}

} // namespace
} // namespace cheheng
