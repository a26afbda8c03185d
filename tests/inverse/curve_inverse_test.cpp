/*
 * Runs the two commands that take a surveyed point back to a circular curve, yqxzbfs and yqxbpfy,
 * against scripted answers. Both ask for the point, the curve start, the radius, the start azimuth
 * and the turning sense, in that order; yqxbpfy then goes through the four line azimuth prompts,
 * whose confirmed values feed its result. Expectations are read from the prompts, log, messages
 * and caret that the dialogue recorded and from the ParameterSet. That set carries values from one
 * run into the next as offers, so most runs start with a fresh one.
 */
#include <gtest/gtest.h>

#include <string>

#include "appends_dialogue.h"
#include "core/number_text.h"
#include "core/run.h"
#include "inverse/curve_inverse.h"

namespace cheheng {
namespace {

using test::Appends;
using test::AppendsDialogue;
using test::kCancel;
using test::Prompts;
using test::ScriptedDialogue;

// The six prompts both commands start with, on a first run, then `rest`.
Prompts firstRunPrompts(std::initializer_list<test::Prompt> rest) {
    // Each second member is the offered default, "0" for a number never set. A test that reuses
    // its ParameterSet cannot use this list, as its offers would be the earlier values.
    Prompts prompts{{"实测北px2？", "0"},          {"实测东py2？", "0"},
                    {"主圆曲线段开始点x0？", "0"}, {"主圆曲线段开始点y0？", "0"},
                    {"主圆曲线半径r？", "0"},      {"主圆曲线段开始点方位角g？", "0"}};
    prompts.insert(prompts.end(), rest);
    return prompts;
}

// The first seven members are the answers in the order of the prompts, kept as text so that they
// go in as typed. The last three are the expected station and distance as logged and the azimuth
// to six decimals.
struct CurveCase {
    const char *px2, *py2, *x0, *y0, *r, *g, *n;
    const char *station, *distance, *q;
};

TEST(Yqxzbfs, GivesTheArcStationAndRadialDistanceForBothTurningSenses) {
    // First row: from the centre (0, 100) the point lies 105 m away at azimuth 300, and the start
    // at 270. The 30 degrees between them give 100·π/6 = 52.360 m of arc, and 105 - 100 = 5.000 m
    // outside. Turning left, the angle is taken the other way round: 90 - 60 = 30 in the third
    // row.
    const CurveCase cases[] = {
        // Start (0, 0), tangent north, r = 100: centre (0, 100) turning right, (0, -100) left.
        {"52.5", "9.067", "0", "0", "100", "0", "1", "52.360", "5.000", "299.999909"},   // outside
        {"47.5", "17.728", "0", "0", "100", "0", "1", "52.360", "-5.000", "300.000125"}, // inside
        {"50", "-13.397", "0", "0", "100", "0", "2", "52.360", "0.000", "60.000132"},    // on the curve
        {"-10", "0", "0", "0", "100", "0", "1", "618.352", "0.499", "264.289407"},       // before the start
        {"0", "0", "0", "0", "100", "0", "1", "628.319", "0.000", "270.000000"},         // the start itself
        {"0", "0", "0", "0", "100", "0", "2", "0.000", "0.000", "90.000000"},
        // Tangent north-east, r = 150.
        {"80", "120", "0", "0", "150", "45", "1", "129.022", "36.587", "4.282733"},
        {"120", "-30", "0", "0", "150", "45", "2", "144.986", "-72.668", "79.619489"},
        {"-120", "-30", "0", "0", "150", "45", "2", "873.355", "88.520", "161.403097"},
        // Tangent at 350 degrees: the angle goes below 0 and is brought back once.
        {"1000.5", "2030.2", "1000", "2000", "250", "350", "1", "1565.402", "-29.777", "258.763629"},
        {"1040.5", "1990", "1000", "2000", "250", "350", "2", "41.704", "0.664", "70.442137"},
    };
    for (const auto& k : cases) {
        ParameterSet s;
        ScriptedDialogue ui{k.px2, k.py2, k.x0, k.y0, k.r, k.g, k.n};
        // The command is called directly, not through runCommand, so that the test holds the
        // Context and can read its flag afterwards.
        Context c{s, ui, {}};
        yqxzbfs(c);
        EXPECT_EQ(ui.log(), std::string("\r\n测点桩号P=") + k.station +
                                "\r\n测点离主圆曲线距离(+外-内)=" + k.distance + "\r\n")
            << k.px2 << "," << k.py2 << " n = " << k.n;
        // q is the azimuth from the centre to the point. This command does not log it, so it is
        // checked in the parameters.
        EXPECT_EQ(fixed6(s[P::q]), k.q);
        // The start point is given back; the point stays in x1, y1.
        EXPECT_EQ(s[P::x0], *parseNumber(k.x0));
        EXPECT_EQ(s[P::y0], *parseNumber(k.y0));
        EXPECT_EQ(s[P::x1], *parseNumber(k.px2));
        EXPECT_EQ(s[P::y1], *parseNumber(k.py2));
        EXPECT_FALSE(c.quietAzimuth);
    }
}

TEST(Yqxzbfs, AsksInOrderAndRefusesOtherSensesLeavingTheCaret) {
    ParameterSet s;
    AppendsDialogue ui{"52.5", "9.067", "0", "0", "100", "0", "3", "", "1"};
    EXPECT_TRUE(runCommand(s, ui, yqxzbfs));
    // A refused answer becomes the next offer: "3" is offered back, and after the empty answer
    // nothing is.
    EXPECT_EQ(ui.prompts(), firstRunPrompts({{"1顺,2逆n？", ""}, {"1顺,2逆n？", "3"}, {"1顺,2逆n？", ""}}));
    EXPECT_EQ(ui.appends(), (Appends{{"\r\n输入有误,1顺,2逆,请重输!", false},
                                     {"\r\n输入有误,1顺,2逆,请重输!", false},
                                     {"\r\n测点桩号P=52.360", false},
                                     {"\r\n测点离主圆曲线距离(+外-内)=5.000\r\n", true}}));
    // The sense is stored as the text typed, not as a number.
    EXPECT_EQ(s[P::n], Loose{std::string("1")});
    EXPECT_NEAR(s[P::p], 52.36, 1e-3);
    EXPECT_NEAR(s[P::c], 5, 1e-3);
    EXPECT_EQ(s[P::l], Loose{}); // the slope staking's results are not touched
    EXPECT_EQ(s[P::d], Loose{});
}

TEST(Yqxzbfs, APointAtTheCentreEndsTheCommandBeforeAnythingIsLogged) {
    // (0, 100) is the centre as typed; the computed one lies 1.6E-13 m off it.
    for (const char* px2 : {"0", "1.61554457443259E-13"}) {
        ParameterSet s;
        // A value no run here would produce, to show that the azimuth is not overwritten when the
        // command ends early.
        s[P::q] = 77;
        ScriptedDialogue ui{px2, "100", "0", "0", "100", "0", "1"};
        ui.setLog("old");
        EXPECT_FALSE(runCommand(s, ui, yqxzbfs));
        EXPECT_EQ(ui.messages(), std::vector<std::string>{"测点位于圆心,无法反算!"});
        EXPECT_EQ(ui.log(), "old");
        EXPECT_EQ(s[P::x0], 0.0); // the start point, not the centre
        EXPECT_EQ(s[P::y0], 0.0);
        EXPECT_EQ(s[P::q], 77.0);
    }
    // A millimetre off the centre is a point like any other.
    ParameterSet s;
    ScriptedDialogue ui{"0.001", "100", "0", "0", "100", "0", "1"};
    EXPECT_TRUE(runCommand(s, ui, yqxzbfs));
    // From the centre the point lies due north, azimuth 0. 0 - 270 + 360 = 90 degrees, a quarter
    // turn of 157.080 m, and 0.001 - 100 = -99.999.
    EXPECT_EQ(ui.log(), "\r\n测点桩号P=157.080\r\n测点离主圆曲线距离(+外-内)=-99.999\r\n");
}

TEST(CurveInverses, RefuseARadiusOfZeroAtOnce) {
    for (CommandFn command : {yqxzbfs, yqxbpfy}) {
        ParameterSet s;
        ScriptedDialogue ui{"52.5", "9.067", "0", "0", "0"};
        EXPECT_FALSE(runCommand(s, ui, command));
        EXPECT_EQ(ui.messages(), std::vector<std::string>{"输入有误,主圆曲线半径r不能为0!"});
        EXPECT_EQ(ui.log(), "");
        // No answer is left and the radius is the last prompt, so neither the start azimuth nor
        // the sense was asked.
        EXPECT_EQ(ui.answersLeft(), 0u);
        EXPECT_EQ(ui.prompts().back().text, "主圆曲线半径r？");
    }
}

TEST(CurveInverses, CancelAtTheSenseLeavesTheCaretAsTheRefusalsLeftIt) {
    ParameterSet s;
    ScriptedDialogue quiet{"52.5", "9.067", "0", "0", "100", "0", "0", kCancel};
    quiet.setLog("old");
    EXPECT_FALSE(runCommand(s, quiet, yqxzbfs));
    EXPECT_EQ(quiet.log(), "old\r\n输入有误,1顺,2逆,请重输!");
    EXPECT_EQ(quiet.caret(), 0u);

    // The same answers given to yqxbpfy, whose refusal moves the caret to the end of the log.
    ScriptedDialogue staking{"52.5", "9.067", "0", "0", "100", "0", "0", kCancel};
    staking.setLog("old");
    EXPECT_FALSE(runCommand(s, staking, yqxbpfy));
    EXPECT_EQ(staking.log(), "old\r\n输入有误,1顺,2逆,请重输!");
    EXPECT_TRUE(staking.caretAtEnd());
}

// A line start computed at a right angle from the curve start lies a round-off off
// the axis (100·cos 90°, with kPi's cosine: some 1E-13 m), whose digits are those of
// the platform's cosine. Such an offer is held to a nanometre, not to its digits;
// the rest of the prompt to the character.
void expectRoundOffOffer(const test::Prompt& prompt, const char* text, double metres) {
    EXPECT_EQ(prompt.text, text);
    EXPECT_NEAR(std::stod(prompt.offered), metres, 1e-9) << prompt.offered;
    // Matches exponents from -10 to -19, so an offer of exactly "0" fails here although it is
    // within the nanometre.
    EXPECT_NE(prompt.offered.find("E-1"), std::string::npos) << prompt.offered; // as the record shows it
}

TEST(Yqxbpfy, OffersTheCentreAndThePointToTheLineAzimuthAndKeepsTheCentre) {
    ParameterSet s;
    // p and c are where yqxzbfs puts its results. This command writes to l and d instead, so these
    // two must come through unchanged.
    s[P::p] = 11;
    s[P::c] = 22;
    AppendsDialogue ui{"52.5", "9.067", "0", "0", "100", "0", "1"};
    ui.add({"1.61554457443259E-13", "100", "52.5", "9.067"}); // confirmed as offered
    EXPECT_TRUE(runCommand(s, ui, yqxbpfy));
    Prompts prompts = ui.prompts();
    // Guards the index below: a command that stopped early would otherwise be read past its last
    // prompt.
    ASSERT_GT(prompts.size(), 7u);
    expectRoundOffOffer(prompts[7], "起点x0？", 0);
    // The offer has been checked on its own, so a fixed text replaces its platform-dependent
    // digits and the whole list can be compared at once.
    prompts[7].offered = "0";
    EXPECT_EQ(prompts, firstRunPrompts({{"1顺,2逆？", ""},
                                        {"起点x0？", "0"},
                                        {"起点y0？", "100"},
                                        {"线段另一点x1？", "52.5"},
                                        {"线段另一点y1？", "9.067"}}));
    EXPECT_EQ(ui.appends(), (Appends{{"\r\n方位角q=299.999909", true},
                                     {"\r\n测点桩号P=52.360", false},
                                     {"\r\n测点离主圆曲线距离=5.000\r\n", true}}));
    EXPECT_EQ(s[P::x0], 1.61554457443259E-13); // the centre stays
    EXPECT_EQ(s[P::y0], 100.0);
    EXPECT_NEAR(*looseNumber(s[P::l]), 52.36, 1e-3);
    EXPECT_NEAR(*looseNumber(s[P::d]), 5, 1e-3);
    EXPECT_EQ(s[P::p], 11.0);
    EXPECT_EQ(s[P::c], 22.0);

    // A second run on the defaults takes the centre for the curve start.
    ui.clearRecord();
    // With the start now at (0, 100) the centre moves to (0, 200). The point is 198.019 m from it,
    // hence 98.019 outside, and 285.374 - 270 = 15.374 degrees give 26.833 m.
    ui.add({"52.5", "9.067", "1.61554457443259E-13", "100", "100", "0", "1", "3.23108914886518E-13", "200",
            "52.5", "9.067"});
    EXPECT_TRUE(runCommand(s, ui, yqxbpfy));
    EXPECT_EQ(ui.prompts()[2].offered, "1.61554457443259E-13");
    expectRoundOffOffer(ui.prompts()[7], "起点x0？", 0);
    EXPECT_EQ(ui.prompts()[8].offered, "200");
    EXPECT_EQ(ui.log(), "\r\n方位角q=285.374417\r\n测点桩号P=26.833\r\n测点离主圆曲线距离=98.019\r\n");
}

TEST(Yqxbpfy, UsesWhatIsConfirmedInTheLineAzimuthPrompts) {
    struct Changed {
        const char *x0, *y0, *x1, *y1;
        std::string log;
    };
    // In the first case the centre is moved to (0, 90): the point is then 96.470 m away, hence
    // -3.530. In the second the line's other point is changed to (60, 0): azimuth and station
    // follow it, while the distance stays 5.000, still measured to the point typed at the start.
    const Changed cases[] = {
        {"0", "90", "52.5", "9.067",
         "\r\n方位角q=302.970858\r\n测点桩号P=57.545\r\n测点离主圆曲线距离=-3.530\r\n"},
        {"0", "100", "60", "0", "\r\n方位角q=300.963757\r\n测点桩号P=54.042\r\n测点离主圆曲线距离=5.000\r\n"},
    };
    for (const auto& k : cases) {
        ParameterSet s;
        ScriptedDialogue ui{"52.5", "9.067", "0", "0", "100", "0", "1", k.x0, k.y0, k.x1, k.y1};
        EXPECT_TRUE(runCommand(s, ui, yqxbpfy));
        EXPECT_EQ(ui.log(), k.log);
    }
}

TEST(Yqxbpfy, TurningAnticlockwiseAndRefusingOtherSensesMovingTheCaret) {
    ParameterSet s;
    AppendsDialogue ui{"50",   "-13.397", "0",      "0", "100", "0", "0", "2", "-4.62458911837273E-13",
                       "-100", "50",      "-13.397"};
    EXPECT_TRUE(runCommand(s, ui, yqxbpfy));
    // The refused sense adds one prompt, so the line azimuth's first prompt is at index 8 here,
    // not 7.
    EXPECT_EQ(ui.prompts()[7], (test::Prompt{"1顺,2逆？", "0"}));
    expectRoundOffOffer(ui.prompts()[8], "起点x0？", 0);
    EXPECT_EQ(ui.appends(), (Appends{{"\r\n输入有误,1顺,2逆,请重输!", true},
                                     {"\r\n方位角q=60.000132", true},
                                     {"\r\n测点桩号P=52.360", false},
                                     {"\r\n测点离主圆曲线距离=0.000\r\n", true}}));
}

TEST(Yqxbpfy, ACentreConfirmedOnThePointIsAskedAgainByTheLineAzimuth) {
    ParameterSet s;
    // The last four answers give the line's two ends the same coordinates, (0, 100), which the
    // line azimuth refuses.
    ScriptedDialogue ui{"52.5", "9.067", "0", "0", "100", "0", "1", "0", "100", "0", "100"};
    ui.add({"0", "100", "52.5", "9.067"});
    EXPECT_TRUE(runCommand(s, ui, yqxbpfy));
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"输入有误,x0,y0,x1,y1相等,请重输!"});
    const Prompts prompts = ui.prompts();
    EXPECT_EQ(
        Prompts(prompts.begin() + 11, prompts.end()),
        (Prompts{
            {"起点x0？", "0"}, {"起点y0？", "100"}, {"线段另一点x1？", "0"}, {"线段另一点y1？", "100"}}));
    EXPECT_EQ(ui.log(), "\r\n方位角q=299.999909\r\n测点桩号P=52.360\r\n测点离主圆曲线距离=5.000\r\n");
    EXPECT_EQ(ui.answersLeft(), 0u);
}

} // namespace
} // namespace cheheng
