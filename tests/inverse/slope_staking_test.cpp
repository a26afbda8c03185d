/*
 * Runs zxbpfy1 and zxbpfy2 from first prompt to last log line through a scripted dialogue, and
 * checks what they ask, log, refuse and leave in the ParameterSet. The answers form one queue
 * taken in prompt order, so a refused entry needs its replacement next in the queue, and one
 * answer too many or too few shifts all that follow. zxbpfy1 finds where a slope starting at the
 * road edge meets a given ground elevation. zxbpfy2 compares a surveyed point with that slope, and
 * gets the edge elevation from a grade-line step whose eight answers must follow its own nine.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "appends_dialogue.h"
#include "core/number_text.h"
#include "core/prompts.h"
#include "core/run.h"
#include "inverse/slope_staking.h"

namespace cheheng {
namespace {

using test::Appends;
using test::AppendsDialogue;
using test::kCancel;
using test::Prompts;
using test::ScriptedDialogue;

// Logged ahead of the catch point when the entered gradient gives a negative distance, as (13 -
// 10) / -0.5 = -6 does. It ends without a line break because catchLog opens with one.
const std::string kReversal =
    "\r\n测出的高程与放坡相反\r\n检查放坡坡度,或重选一点试试\r\n以下坡度已相应反过来计算坐标";

std::string catchLog(const char* x, const char* y) {
    return std::string("\r\n也可到此开始放坡X=") + x + "\r\n也可到此开始放坡Y=" + y + "\r\n";
}

// The first eight texts are the answers in prompt order, so a row can be handed to the dialogue as
// it stands. The flag tells whether the reversal lines must come before the catch point.
struct CatchCase {
    const char *x, *y, *px, *py, *pz, *g, *width, *f2;
    bool reversed;
    const char *catchX, *catchY;
};

// Centre and edge points give only the direction: the catch point lies width + d from the centre,
// with d = (G - H1) / gradient. In the first row d = 3 / 0.5 = 6 and Y = 50 + 7.5 + 6 = 63.5. The
// row from Y 99.5 to 100.5 proves it, since its points are only 1 apart: 99.5 + 7.5 + 6 = 113,
// whereas measuring from the edge point would give 106.5.
TEST(Zxbpfy1, PutsTheCatchPointBeyondTheEdgeOnEverySide) {
    const CatchCase cases[] = {
        {"100", "50", "100", "57.5", "10", "13", "7.5", "0.5", false, "100.000", "63.500"},     // east
        {"100", "50", "100", "57.5", "10", "13", "7.5", "-0.5", true, "100.000", "63.500"},     // reversed
        {"100", "50", "100", "57.5", "10", "10", "7.5", "0.5", false, "100.000", "57.500"},     // on the edge
        {"100", "50", "107.5", "50", "10", "13", "7.5", "0.5", false, "113.500", "50.000"},     // north
        {"100", "50", "100", "42.5", "10", "8", "7.5", "-0.5", false, "100.000", "38.500"},     // west, fill
        {"100", "99.5", "100", "100.5", "10", "13", "7.5", "0.5", false, "100.000", "113.000"}, // due east
        {"3412345.678", "512345.678", "3412349.1", "512352.3", "101.25", "99.8", "8.25", "-0.6667", false,
         "3412350.464", "512354.939"},
        {"3412345.678", "512345.678", "3412349.1", "512352.3", "101.25", "99.8", "8.25", "0.6667", true,
         "3412350.464", "512354.939"},
    };
    for (const auto& k : cases) {
        ParameterSet s;
        ScriptedDialogue ui{k.x, k.y, k.px, k.py, k.pz, k.g, k.width, k.f2};
        EXPECT_TRUE(runCommand(s, ui, zxbpfy1));
        EXPECT_EQ(ui.log(), (k.reversed ? kReversal : "") + catchLog(k.catchX, k.catchY))
            << k.px << "," << k.py;
        EXPECT_TRUE(ui.caretAtEnd());
        // Zero is allowed: with the ground at edge elevation (10 and 10) the catch point is the
        // edge itself.
        EXPECT_GE(*looseNumber(s[P::d]), 0.0);
        EXPECT_EQ(s[P::f2], (k.reversed ? -1 : 1) * *parseNumber(k.f2)); // kept reversed
    }
}

// Some entries carry spare zeros ("100.0", "57.50") so that a value stored as a number and printed
// afresh would show up as a difference in the next run's offers.
TEST(Zxbpfy1, KeepsTheEntriesAsTypedAndTheGradientReversedSoASecondRunLogsNoReversal) {
    ParameterSet s;
    AppendsDialogue ui{"100.0", "50", "100", "57.50", "10", "13", "7.5", "-0.5"};
    EXPECT_TRUE(runCommand(s, ui, zxbpfy1));
    EXPECT_EQ(ui.prompts(), (Prompts{{"待放桩号中线北X0？", ""},
                                     {"待放桩号中线东Y0？", ""},
                                     {"待放桩号边线北X1？", ""},
                                     {"待放桩号边线东Y1？", ""},
                                     {"待放桩号边线高H1？", ""},
                                     {"测点高G？", "0"},
                                     {"宽C？", "0"},
                                     {"放坡坡度？", "0"}}));
    EXPECT_EQ(ui.appends(), (Appends{{"\r\n测出的高程与放坡相反", false},
                                     {"\r\n检查放坡坡度,或重选一点试试", false},
                                     {"\r\n以下坡度已相应反过来计算坐标", false},
                                     {"\r\n也可到此开始放坡X=100.000", false},
                                     {"\r\n也可到此开始放坡Y=63.500\r\n", true}}));
    EXPECT_EQ(s[P::x], Loose{std::string("100.0")});
    EXPECT_EQ(s[P::py], Loose{std::string("57.50")});
    // Unlike the coordinates, the gradient is kept as a number, here with its sign turned, so the
    // next run offers "0.5" and not the "-0.5" that was typed.
    EXPECT_EQ(s[P::f2], 0.5);
    EXPECT_EQ(s[P::d], Loose{6.0});
    // The azimuth from centre to edge, counted from +x towards +y: the edge lies straight along
    // +y, hence 90.
    EXPECT_EQ(s[P::q], 90.0);
    EXPECT_NEAR(*looseNumber(s[P::px3]), 100, 1e-9);
    EXPECT_NEAR(*looseNumber(s[P::py3]), 63.5, 1e-9);

    // Prompts and log start empty again, so the indexes below count from the second run, while the
    // ParameterSet keeps the first run's values.
    ui.clearRecord();
    ui.add({"100.0", "50", "100", "57.50", "10", "13", "7.5", "0.5"});
    EXPECT_TRUE(runCommand(s, ui, zxbpfy1));
    EXPECT_EQ(ui.prompts()[0].offered, "100.0");
    EXPECT_EQ(ui.prompts()[3].offered, "57.50");
    EXPECT_EQ(ui.prompts()[7].offered, "0.5");
    EXPECT_EQ(ui.log(), catchLog("100.000", "63.500"));
}

// A refused entry is asked again on the spot, without repeating the earlier prompts: "abc", the
// empty text, "0" and "0.000" each cost one extra prompt, making twelve for eight values.
TEST(Zxbpfy1, RefusesTextsThatAreNotNumbersAndAGradientOfZero) {
    ParameterSet s;
    ScriptedDialogue ui{"abc", "100", "50", "100", "57.5", "", "10", "13", "7.5", "0", "0.000", "0.5"};
    EXPECT_TRUE(runCommand(s, ui, zxbpfy1));
    // The refused text is stored all the same, which is why it comes back as the offer.
    EXPECT_EQ(ui.prompts()[1], (test::Prompt{"待放桩号中线北X0？", "abc"}));
    EXPECT_EQ(ui.prompts()[5], (test::Prompt{"待放桩号边线高H1？", ""}));
    EXPECT_EQ(ui.prompts()[6], (test::Prompt{"待放桩号边线高H1？", ""}));
    EXPECT_EQ(ui.prompts()[10], (test::Prompt{"放坡坡度？", "0"}));
    // The answer refused just before was "0.000", but the gradient is held as a number, so the
    // offer reads "0". The gradient n of zxbpfy2 is held as text and comes back as typed.
    EXPECT_EQ(ui.prompts()[11], (test::Prompt{"放坡坡度？", "0"}));
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{std::string(kNotANumber), std::string(kNotANumber),
                                                       "输入有误,放坡坡度不能为0,请重输!",
                                                       "输入有误,放坡坡度不能为0,请重输!"}));
    EXPECT_EQ(ui.log(), catchLog("100.000", "63.500"));
}

TEST(Zxbpfy1, RefusesCoincidentCentreAndEdgePointsAndAsksAllEightAgain) {
    ParameterSet s;
    s[P::q] = 33; // never to be taken for the direction
    ScriptedDialogue ui{"5", "5", "5", "5", "10", "13", "7.5", "0.5"};
    // "1" and "1.0" differ as texts but are the same number, so this round is refused only if the
    // points are compared by value.
    ui.add({"1", "2", "1.0", "2", "10", "13", "7.5", "0.5"});
    ui.add({"100", "50", "100", "57.5", "10", "13", "7.5", "0.5"});
    EXPECT_TRUE(runCommand(s, ui, zxbpfy1));
    // Three rounds of eight: the check comes after the last entry, so a refusal repeats the
    // gradient and elevations too. Index 8 opens the second round, and 18 is the third prompt of
    // the last round, offering the "1.0" typed in the second.
    EXPECT_EQ(ui.promptTexts().size(), 24u);
    EXPECT_EQ(ui.prompts()[8], (test::Prompt{"待放桩号中线北X0？", "5"}));
    EXPECT_EQ(ui.prompts()[15], (test::Prompt{"放坡坡度？", "0.5"}));
    EXPECT_EQ(ui.prompts()[18], (test::Prompt{"待放桩号边线北X1？", "1.0"}));
    // This refusal goes into the log and not into a message box, unlike those for bad numbers and
    // a zero gradient.
    EXPECT_EQ(ui.log(), "\r\n输入有误,x,y,px,py相等,请重输!\r\n输入有误,x,y,px,py相等,请重输!" +
                            catchLog("100.000", "63.500"));
}

TEST(Zxbpfy1, TurnsTheArcTangentIntoDegreesMultiplyingFirst) {
    // From (0, 0) to (10, 3) the two orders differ in the last bit.
    ParameterSet s;
    ScriptedDialogue ui{"0", "0", "10", "3", "10", "13", "7.5", "0.5"};
    EXPECT_TRUE(runCommand(s, ui, zxbpfy1));
    const double radians = std::atan((0.0 - 10) / (0.0 - 3));
    EXPECT_EQ(s[P::q], 90 - radians * 180 / kPi);
    // Guards the test itself: if the two orders gave the same value for these points, the exact
    // comparison above could not tell them apart.
    EXPECT_NE(s[P::q], 90 - (radians / kPi) * 180);
}

// The cancel comes at the eighth and last prompt, when all else is known, so it shows that nothing
// is worked out or logged before the gradient is in.
TEST(Zxbpfy1, CancelLogsNothing) {
    ParameterSet s;
    ScriptedDialogue ui{"100", "50", "100", "57.5", "10", "13", "7.5", kCancel};
    EXPECT_FALSE(runCommand(s, ui, zxbpfy1));
    EXPECT_EQ(ui.log(), "");
    EXPECT_EQ(s[P::px3], Loose{});
}

// The grade-line edge step answered so that it leaves pz = 50.15, c = 7.5 and
// f = 0.02 whatever the station: width, down, cross slope, the station as
// offered, start station, grade 0, up, elevation.
void answerEdgeStep(ScriptedDialogue& ui, const char* station) {
    // The edge elevation is 50.3 - 7.5 * 0.02 - 0 = 50.15. Grade 0 keeps the centre elevation at
    // 50.3 for any station, so the rows below can vary the station freely.
    ui.add({"7.5", "0", "0.02", station, "1000", "0", "1", "50.3"});
}

const std::string kEdgeLines = "\r\nz(直线段中桩之高程)=50.300\r\nPZ(直边桩高程)=50.150\r\n";

// The move line carries its own ending, because the inward text closes with a line break and the
// outward text does not.
struct GroundCase {
    const char *px2, *py2, *pz2, *x1, *y1, *n;
    const char *station, *heightLine, *moveLine;
};

// Beyond the width the design height is pz + (offset - c) * n: at offset 12, 50.15 + 4.5 * 0.5 =
// 52.4, so ground at 50 needs 2.4 of fill and the move is -2.4 / 0.5 = -4.8. Within the width the
// cross slope counts instead: at offset 5, 50.15 + 2.5 * 0.02 = 50.2, a fill of 0.2. Ground
// exactly at the design height takes the cut and outward wording with 0.000.
TEST(Zxbpfy2, GivesFillOrCutAndTheMoveOutwardsOrInwards) {
    const GroundCase cases[] = {
        // Along +x from (0, 0), start station 1000.
        {"30", "12", "50", "100", "0", "0.5", "1030.000", "此测点可填高(+号)=2.400", "往内(-号)=-4.800\r\n"},
        {"30", "12", "53", "100", "0", "0.5", "1030.000", "此测点挖深(-号)=-0.600", "往外(+号)=1.200"},
        {"30", "-12", "50", "100", "0", "0.5", "1030.000", "此测点可填高(+号)=2.400", "往内(-号)=-4.800\r\n"},
        {"-30", "12", "50", "100", "0", "0.5", "1030.000", "此测点可填高(+号)=2.400", "往内(-号)=-4.800\r\n"},
        {"30", "5", "50", "100", "0", "0.5", "1030.000", "此测点可填高(+号)=0.200", "往内(-号)=-0.400\r\n"},
        {"30", "0", "50", "100", "0", "0.5", "1030.000", "此测点可填高(+号)=0.300", "往内(-号)=-0.600\r\n"},
        {"0", "0", "50", "100", "0", "0.5", "1000.000", "此测点可填高(+号)=0.300", "往内(-号)=-0.600\r\n"},
        {"30", "12", "50", "100", "0", "-0.5", "1030.000", "此测点挖深(-号)=-2.100", "往内(-号)=-4.200\r\n"},
        {"30", "12", "52.4", "100", "0", "0.5", "1030.000", "此测点挖深(-号)=0.000", "往外(+号)=0.000"},
        // Along +y: the point lies abreast of the start, 30 m off.
        {"30", "0", "50", "0", "100", "0.5", "1000.000", "此测点可填高(+号)=11.400", "往内(-号)=-22.800\r\n"},
    };
    for (const auto& k : cases) {
        ParameterSet s;
        ScriptedDialogue ui{k.px2, k.py2, k.pz2, "0", "0", k.x1, k.y1, "1000", k.n};
        answerEdgeStep(ui, k.station);
        EXPECT_TRUE(runCommand(s, ui, zxbpfy2));
        EXPECT_EQ(ui.log(), std::string("\r\n测点桩号P=") + k.station + kEdgeLines + "\r\n" + k.heightLine +
                                "\r\n" + k.moveLine)
            << k.px2 << "," << k.py2 << " pz2 = " << k.pz2 << " n = " << k.n;
        EXPECT_TRUE(ui.caretAtEnd());
        // Shows that both the nine entries and the eight of the edge step were consumed, so no
        // prompt was skipped.
        EXPECT_EQ(ui.answersLeft(), 0u);
    }
}

TEST(Zxbpfy2, RunsTheGradeLineEdgeStepWithItsEightPromptsOfferingTheStation) {
    ParameterSet s;
    // The blanks around 0.50 must not stop it from being read as a number, and the stored text
    // must keep them.
    AppendsDialogue ui{"30", "12", "50", "0", "0", "100", "0", "1000", " 0.50 "};
    answerEdgeStep(ui, "1030");
    EXPECT_TRUE(runCommand(s, ui, zxbpfy2));
    EXPECT_EQ(ui.prompts(), (Prompts{{"实测北px2？", "0"},
                                     {"实测东py2？", "0"},
                                     {"实测高pz2？", "0"},
                                     {"线段开始点北x0？", "0"},
                                     {"线段开始点东y0？", "0"},
                                     {"线段另一点北x1？", "0"},
                                     {"线段另一点东y1？", "0"},
                                     {"线段开始点桩号o？", "0"},
                                     {"放坡坡度n？", ""},
                                     {"竖宽？", "0"},
                                     {"向下距离？", "0"},
                                     {"横坡？", "0"},
                                     {"计算桩号？", "1030"},
                                     {"起点桩号？", "1000"},
                                     {"纵坡坡度？(正数)", "0"},
                                     {"1上,2下？", ""},
                                     {"起点高程？", "0"}}));
    EXPECT_EQ(ui.appends(), (Appends{{"\r\n测点桩号P=1030.000", false},
                                     {"\r\nz(直线段中桩之高程)=50.300", true},
                                     {"\r\nPZ(直边桩高程)=50.150\r\n", true},
                                     {"\r\n此测点可填高(+号)=2.400", false},
                                     {"\r\n往内(-号)=-4.800\r\n", true}}));
    EXPECT_EQ(s[P::n], Loose{std::string(" 0.50 ")});
    EXPECT_EQ(s[P::q], 0.0); // the grade angle of grade 0, left by the edge step
    EXPECT_NEAR(*looseNumber(s[P::d]), std::sqrt(30.0 * 30 + 12 * 12), 1e-9);
    EXPECT_NEAR(s[P::m], 30, 1e-9);
    EXPECT_NEAR(s[P::p], 1030, 1e-9);
    EXPECT_NEAR(*looseNumber(s[P::l]), -4.8, 1e-9);
}

// Coincident ends repeat only the four coordinates of the straight, not the surveyed point, so
// index 7 is its first prompt again. The gradient is then refused three times on its own, at
// indexes 12 to 14.
TEST(Zxbpfy2, RefusesAStraightWithoutDirectionAndAGradientThatIsNotANumberOrZero) {
    ParameterSet s;
    ScriptedDialogue ui{"30", "12",  "50", "3",    "3",   "3", "3",   "0",
                        "0",  "100", "0",  "1000", "abc", "0", "0.0", "0.5"};
    answerEdgeStep(ui, "1030");
    EXPECT_TRUE(runCommand(s, ui, zxbpfy2));
    EXPECT_EQ(ui.prompts()[7], (test::Prompt{"线段开始点北x0？", "3"}));
    EXPECT_EQ(ui.prompts()[13], (test::Prompt{"放坡坡度n？", "abc"}));
    EXPECT_EQ(ui.prompts()[14], (test::Prompt{"放坡坡度n？", "0"}));
    EXPECT_EQ(ui.prompts()[15], (test::Prompt{"放坡坡度n？", "0.0"}));
    EXPECT_EQ(ui.messages(),
              (std::vector<std::string>{std::string(kNotANumber), "输入有误,放坡坡度不能为0,请重输!",
                                        "输入有误,放坡坡度不能为0,请重输!"}));
    EXPECT_EQ(ui.log(), "\r\n输入有误,x0y0,x1y1相等,请重输!\r\n测点桩号P=1030.000" + kEdgeLines +
                            "\r\n此测点可填高(+号)=2.400\r\n往内(-号)=-4.800\r\n");
}

// The station is logged before the edge step begins, and a cancel inside that step does not take
// the line back. The move l is still unset, as it needs the edge elevation.
TEST(Zxbpfy2, CancelInTheEdgeStepLeavesOnlyTheStation) {
    ParameterSet s;
    ScriptedDialogue ui{"30", "12", "50", "0", "0", "100", "0", "1000", "0.5", "7.5", kCancel};
    EXPECT_FALSE(runCommand(s, ui, zxbpfy2));
    EXPECT_EQ(ui.log(), "\r\n测点桩号P=1030.000");
    EXPECT_EQ(s[P::l], Loose{});
}

} // namespace
} // namespace cheheng
