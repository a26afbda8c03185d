/*
 * Runs the constant-grade commands szx and szxbx against scripted answers and checks prompts, log
 * text and stored parameters, then tests the grade factor and the command table directly. A test
 * fills a ParameterSet through runCommand, which gives true for a completed command and false for
 * a cancelled one. Answers must be listed in the order the command asks, and a leftover one fails
 * the test when its dialogue is destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/number_text.h"
#include "core/run.h"
#include "support/scripted_dialogue.h"
#include "vertical/commands.h"
#include "vertical/geometry.h"
#include "vertical/grade_line.h"
#include "vertical/vertical_curve.h"

namespace cheheng {
namespace {

using test::kCancel;
using test::Prompts;
using test::ScriptedDialogue;

// The fields stand in prompt order: station, start station, grade, direction and start elevation,
// then the expected elevation as logged.
struct GradeCase {
    const char *p, *o, *i, *k1, *h;
    const char* z;
};

TEST(Szx, LogsTheCentreElevationOnTheGradeBothWaysAndBehindTheStart) {
    // The first row gives 10 + (150 - 100) * 0.02 = 11. Direction 2 or a negative grade turns the
    // sign, and both together turn it back. Station 50 lies behind the start, so its distance is
    // -50 and going up yields 9.
    const GradeCase cases[] = {
        {"150", "100", "0.02", "1", "10", "11.000"},
        {"150", "100", "0.02", "2", "10", "9.000"},
        {"150", "100", "-0.02", "1", "10", "9.000"},
        {"150", "100", "-0.02", "2", "10", "11.000"},
        {"50", "100", "0.02", "1", "10", "9.000"},
        {"50", "100", "0.02", "2", "10", "11.000"},
        {"1234.567", "1000", "0.0315", "2", "345.678", "338.289"},
    };
    for (const auto& k : cases) {
        ParameterSet s;
        ScriptedDialogue ui{k.p, k.o, k.i, k.k1, k.h};
        EXPECT_TRUE(runCommand(s, ui, szx));
        EXPECT_EQ(ui.log(), std::string("\r\nz(直线段中桩之高程)=") + k.z)
            << k.p << " " << k.i << " " << k.k1;
        EXPECT_TRUE(ui.caretAtEnd());
    }
}

TEST(Szx, AsksInOrderOfferingTheCurrentValuesAndWritesWhatItComputes) {
    // A fresh set offers 0 for the numbers and an empty text for the direction, which the first
    // list of prompts relies on.
    ParameterSet s;
    ScriptedDialogue ui{"150", "100", "0.02", " 1 ", "10"};
    EXPECT_TRUE(runCommand(s, ui, szx));
    EXPECT_EQ(ui.prompts(), (Prompts{{"计算桩号？", "0"},
                                     {"起点桩号？", "0"},
                                     {"纵坡坡度？(正数)", "0"},
                                     {"1上,2下？", ""},
                                     {"起点高程？", "0"}}));
    // The blanks stay in the stored text although the entry was read as 1: z is 11, the upward
    // result.
    EXPECT_EQ(s[P::k1], Loose{std::string(" 1 ")});
    EXPECT_EQ(s[P::l], Loose{50.0});
    EXPECT_EQ(s[P::z], Loose{11.0});

    // This empties the record only. The parameters stay in s, so the second run offers the first
    // run's entries.
    ui.clearRecord();
    ui.add({"150", "100", "0.02", " 1 ", "10"});
    EXPECT_TRUE(runCommand(s, ui, szx));
    EXPECT_EQ(ui.prompts(), (Prompts{{"计算桩号？", "150"},
                                     {"起点桩号？", "100"},
                                     {"纵坡坡度？(正数)", "0.02"},
                                     {"1上,2下？", " 1 "},
                                     {"起点高程？", "10"}}));
}

TEST(Szx, RefusesAnyDirectionButOneOrTwoInTheLog) {
    ParameterSet s;
    // Three entries are refused before 2.0 passes, since the choice is compared as a number. Going
    // down then gives 10 - 50 * 0.02 = 9.
    ScriptedDialogue ui{"150", "100", "0.02", "3", "", "上", "2.0", "10"};
    EXPECT_TRUE(runCommand(s, ui, szx));
    EXPECT_EQ(ui.promptTexts(),
              (std::vector<std::string>{"计算桩号？", "起点桩号？", "纵坡坡度？(正数)", "1上,2下？",
                                        "1上,2下？", "1上,2下？", "1上,2下？", "起点高程？"}));
    // Each repeated prompt offers the entry just refused, even an empty one.
    EXPECT_EQ(ui.prompts()[4].offered, "3");
    EXPECT_EQ(ui.prompts()[5].offered, "");
    EXPECT_EQ(ui.prompts()[6].offered, "上");
    EXPECT_EQ(ui.log(), "\r\n输入有误,1上,2下,请重输!"
                        "\r\n输入有误,1上,2下,请重输!"
                        "\r\n输入有误,1上,2下,请重输!"
                        "\r\nz(直线段中桩之高程)=9.000");
    EXPECT_TRUE(ui.messages().empty());
}

TEST(Szx, CancelLeavesTheElevationUncomputed) {
    ParameterSet s;
    ScriptedDialogue ui{"150", "100", "0.02", "3", kCancel};
    EXPECT_FALSE(runCommand(s, ui, szx));
    EXPECT_EQ(ui.log(), "\r\n输入有误,1上,2下,请重输!");
    EXPECT_EQ(s[P::z], Loose{});
    // The refused entry is stored before it is judged, so it outlasts the cancel.
    EXPECT_EQ(s[P::k1], Loose{std::string("3")});
}

TEST(Szxbx, AsksItsThreeValuesThenTheCentreLineAndLogsBothLines) {
    ParameterSet s;
    ScriptedDialogue ui{"3.75", "0.5", "0.02", "150", "100", "0.02", "1", "10"};
    EXPECT_TRUE(runCommand(s, ui, szxbx));
    EXPECT_EQ(ui.prompts(), (Prompts{{"竖宽？", "0"},
                                     {"向下距离？", "0"},
                                     {"横坡？", "0"},
                                     {"计算桩号？", "0"},
                                     {"起点桩号？", "0"},
                                     {"纵坡坡度？(正数)", "0"},
                                     {"1上,2下？", ""},
                                     {"起点高程？", "0"}}));
    // The edge follows from the centre line: 11 - 0.5 - 3.75 * 0.02 = 10.425.
    EXPECT_EQ(ui.log(), "\r\nz(直线段中桩之高程)=11.000\r\nPZ(直边桩高程)=10.425\r\n");
    EXPECT_TRUE(ui.caretAtEnd());
    EXPECT_EQ(s[P::c], 3.75);
    EXPECT_EQ(s[P::e], 0.5);
    // The comparison is exact, so changing the order of operations or the digits of pi in
    // gradeAngle can break it.
    EXPECT_EQ(s[P::f], 0.02);
    // q holds the grade angle atan(|(i / 180) * pi|), in radians.
    EXPECT_EQ(s[P::q], std::atan(std::fabs((0.02 / 180) * 3.14159265358979)));
    EXPECT_NEAR(s[P::q], 0.000349066, 1e-9);
    EXPECT_NEAR(*looseNumber(s[P::pz]), 10.425, 1e-9);
}

TEST(Szxbx, TakesTheEdgeDownByTheGradeFactor) {
    // With a grade of 1 the factor exceeds 1 by 4.6E-8; a million metres down shows it.
    ParameterSet s;
    // The extra drop is about 0.046 m: 60 - 1000000.046 - 0.075 = -999940.121, where a factor of
    // exactly 1 would log -999940.075.
    ScriptedDialogue ui{"3.75", "1000000", "0.02", "150", "100", "1", "1", "10"};
    EXPECT_TRUE(runCommand(s, ui, szxbx));
    EXPECT_EQ(ui.log(), "\r\nz(直线段中桩之高程)=60.000\r\nPZ(直边桩高程)=-999940.121\r\n");
}

TEST(Szxbx, CancelInTheCentreLineEndsItWithoutTheEdgeLine) {
    ParameterSet s;
    // A marker value: szxbx writes q only after szx has returned, so a cancel inside szx must
    // leave it at 45.
    s[P::q] = 45;
    ScriptedDialogue ui{"3.75", "0.5", "0.02", "150", kCancel};
    EXPECT_FALSE(runCommand(s, ui, szxbx));
    EXPECT_EQ(ui.log(), "");
    EXPECT_EQ(s[P::q], 45.0);
    EXPECT_EQ(s[P::pz], Loose{});
}

TEST(GradeFactor, StaysWithinItsBoundsForGradesUpToOne) {
    // Each pair is a grade and the largest allowed excess over 1. For 0.02 the excess is about
    // 1.86E-11, and -0.02 shares its bound because the angle ignores the sign.
    const std::pair<double, double> cases[] = {{0, 0}, {0.02, 2e-11}, {-0.02, 2e-11}, {0.3, 5e-9}, {1, 5e-8}};
    for (const auto& [grade, bound] : cases) {
        const double k = gradeFactor(gradeAngle(grade));
        EXPECT_GE(k, 1.0) << grade;
        EXPECT_LE(k - 1, bound) << grade;
    }
    // The default factor 1 leaves the distance down unchanged, which is why exact equality can be
    // asked for.
    EXPECT_EQ(edgeStakeElevation(11, 0.5, 3.75, 0.02), (11 - 0.5) - 3.75 * 0.02);
}

TEST(VerticalCommands, RegisterEachCommandByItsButtonName) {
    const std::pair<std::string, CommandFn> expected[] = {
        {"szx", szx}, {"szxbx", szxbx}, {"syqx", syqx}, {"syqxbx", syqxbx}};
    // Copied into pairs so that one comparison covers names, functions and their order.
    std::vector<std::pair<std::string, CommandFn>> registered;
    for (const Command& command : verticalCommands())
        registered.emplace_back(command.name, command.run);
    EXPECT_EQ(registered, std::vector(std::begin(expected), std::end(expected)));
}

} // namespace
} // namespace cheheng
