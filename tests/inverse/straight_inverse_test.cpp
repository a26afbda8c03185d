/*
 * Checks zxbxzbfs, which takes a surveyed point and a straight given by two points and a start
 * station, and reports the point's station, its side and its distance from the line. Scripted
 * answers go in as point, line, station, and the results are read both from the log and from the
 * ParameterSet. The table covers the geometry, and the other tests cover refusals, early ends and
 * what is left for the next run. The entered second point of the line has to survive each run,
 * because the next one offers it again.
 */
#include <gtest/gtest.h>

#include "appends_dialogue.h"
#include "core/number_text.h"
#include "core/run.h"
#include "inverse/straight_inverse.h"

namespace cheheng {
namespace {

using test::AppendsDialogue;
using test::kCancel;
using test::Prompts;
using test::ScriptedDialogue;

// The first seven texts are the answers in prompt order. Side and distance share one text because
// the log prints them together.
struct PointCase {
    const char *px2, *py2, *x0, *y0, *x1, *y1, *o;
    const char *station, *side;
};

// With the line along +x, the point (30, 4) projects to 30, giving station 1000 + 30 = 1030, and
// lies 4 to the right, towards +y. Behind the start the projection is negative: (-30, 4) gives 970
// and stays on the right. On the line itself the wording depends on direction: ahead it is 本身,
// behind it is 右侧 with 0.000.
TEST(Zxbxzbfs, NamesTheSideAndDistanceOnEverySideOfALine) {
    const PointCase cases[] = {
        // Along +x (north), start station 1000: ahead and behind, right and left, on the line.
        {"30", "4", "0", "0", "100", "0", "1000", "1030.000", "右侧4.000"},
        {"30", "-4", "0", "0", "100", "0", "1000", "1030.000", "左侧4.000"}, // across the seam
        {"-30", "4", "0", "0", "100", "0", "1000", "970.000", "右侧4.000"},
        {"-30", "-4", "0", "0", "100", "0", "1000", "970.000", "左侧4.000"},   // D = 187.6
        {"-40", "-30", "0", "0", "100", "0", "1000", "960.000", "左侧30.000"}, // D = 216.9
        {"30", "0", "0", "0", "100", "0", "1000", "1030.000", "本身0.000"},
        {"-30", "0", "0", "0", "100", "0", "1000", "970.000", "右侧0.000"},
        // A line just west or east of north: line and point azimuths lie across 0/360.
        {"30", "4", "0", "0", "100", "-1", "1000", "1029.959", "右侧4.300"},
        {"30", "-4", "0", "0", "100", "1", "1000", "1029.959", "左侧4.300"},
        // Along +y (east).
        {"10", "50", "0", "0", "0", "100", "500", "550.000", "左侧10.000"},
        {"-10", "50", "0", "0", "0", "100", "500", "550.000", "右侧10.000"},
        {"-10", "-50", "0", "0", "0", "100", "500", "450.000", "右侧10.000"},
        {"10", "-50", "0", "0", "0", "100", "500", "450.000", "左侧10.000"}, // D = 191.3
        // South-west, start station 0: behind gives a negative station.
        {"50", "-10", "0", "0", "-100", "-100", "0", "-28.284", "右侧42.426"},
        {"-50", "-60", "0", "0", "-100", "-100", "0", "77.782", "右侧7.071"},
        {"-90", "-50", "0", "0", "-100", "-100", "0", "98.995", "左侧28.284"},
        // Heading 300, a point behind on the right: D = 225, the point azimuth the smaller.
        {"12.941", "48.296", "0", "0", "50", "-86.6", "2000", "1964.645", "右侧35.356"},
        // Site coordinates.
        {"3412400.5", "512300.25", "3412345.678", "512345.678", "3412845.123", "512789.456", "12345.6",
         "12356.407", "左侧70.373"},
        {"3412300.5", "512400.25", "3412345.678", "512345.678", "3412845.123", "512789.456", "12345.6",
         "12348.075", "右侧70.803"},
    };
    for (const auto& k : cases) {
        ParameterSet s;
        ScriptedDialogue ui{k.px2, k.py2, k.x0, k.y0, k.x1, k.y1, k.o};
        EXPECT_TRUE(runCommand(s, ui, zxbxzbfs));
        EXPECT_EQ(ui.log(), std::string("\r\n测点桩号=") + k.station + "\r\n测点位于" + k.side + "\r\n")
            << k.px2 << "," << k.py2 << " against " << k.x1 << "," << k.y1;
        EXPECT_TRUE(ui.caretAtEnd());
        // The stored distance has no sign, so the side can be read only from the log.
        EXPECT_GE(s[P::c], 0.0);
    }
}

TEST(Zxbxzbfs, AsksInOrderWritesItsResultsAndGivesTheSecondPointBack) {
    ParameterSet s;
    // A leftover azimuth that the run must overwrite.
    s[P::q] = 123;
    AppendsDialogue ui{"-30", "-4", "0", "0", "100", "0", "1000"};
    // The command is called directly here, not through runCommand, so that the context can be
    // examined once it returns.
    Context c{s, ui, {}};
    zxbxzbfs(c);
    EXPECT_EQ(ui.prompts(), (Prompts{{"测点北px2？", "0"},
                                     {"测点东py2？", "0"},
                                     {"线段开始点x0？", "0"},
                                     {"线段开始点y0？", "0"},
                                     {"线段另一点x1？", "0"},
                                     {"线段另一点y1？", "0"},
                                     {"线段开始点桩号？", "0"}}));
    EXPECT_EQ(ui.appends(),
              (test::Appends{{"\r\n测点桩号=970.000", false}, {"\r\n测点位于左侧4.000\r\n", true}}));
    EXPECT_FALSE(c.quietAzimuth);
    // The second point as entered, not the surveyed point (-30, -4).
    EXPECT_EQ(s[P::x1], 100.0);
    EXPECT_EQ(s[P::y1], 0.0);
    EXPECT_EQ(fixed6(s[P::q]), "187.594643"); // the point's azimuth
    // l is the signed distance along the line, negative behind the start, and p is the start
    // station plus l: 1000 - 30 = 970.
    EXPECT_NEAR(*looseNumber(s[P::l]), -30, 1e-9);
    EXPECT_NEAR(s[P::p], 970, 1e-9);
    EXPECT_NEAR(s[P::c], 4, 1e-9);

    // The same parameters go through a second run, whose offers show that all seven entries were
    // kept, x1 and y1 included.
    ui.clearRecord();
    ui.add({"-30", "-4", "0", "0", "100", "0", "1000"});
    EXPECT_TRUE(runCommand(s, ui, zxbxzbfs));
    EXPECT_EQ(ui.prompts(), (Prompts{{"测点北px2？", "-30"},
                                     {"测点东py2？", "-4"},
                                     {"线段开始点x0？", "0"},
                                     {"线段开始点y0？", "0"},
                                     {"线段另一点x1？", "100"},
                                     {"线段另一点y1？", "0"},
                                     {"线段开始点桩号？", "1000"}}));
}

TEST(Zxbxzbfs, RefusesALineWhoseTwoPointsCoincideAndAsksTheFourAgain) {
    ParameterSet s;
    s[P::q] = 45; // never to be taken for the line's direction
    // Two entries for the point, three rounds of four for the line, then the station: 2 + 12 + 1 =
    // 15 prompts. Both refused rounds use different values, so the offers at 9 and 13 show which
    // round they come from.
    ScriptedDialogue ui{"30", "4", "5", "5", "5", "5", "1", "2", "1", "2", "0", "0", "100", "0", "1000"};
    EXPECT_TRUE(runCommand(s, ui, zxbxzbfs));
    EXPECT_EQ(ui.promptTexts().size(), 15u);
    EXPECT_EQ(ui.prompts()[6], (test::Prompt{"线段开始点x0？", "5"}));
    EXPECT_EQ(ui.prompts()[9], (test::Prompt{"线段另一点y1？", "5"}));
    EXPECT_EQ(ui.prompts()[13], (test::Prompt{"线段另一点y1？", "2"}));
    EXPECT_EQ(ui.prompts()[14].text, "线段开始点桩号？");
    EXPECT_EQ(ui.log(), "\r\n输入有误,x0y0,x1y1相等,请重输!\r\n输入有误,x0y0,x1y1相等,请重输!"
                        "\r\n测点桩号=1030.000\r\n测点位于右侧4.000\r\n");
    // Coincident line ends are reported in the log only.
    EXPECT_TRUE(ui.messages().empty());
}

// The point and start share both coordinates, but 5 and 7 differ from each other, so the command
// goes on and reports distance 0. The next test has all four values equal, and there it ends.
TEST(Zxbxzbfs, APointOnTheStartPointLiesOnTheLineAtTheStartStation) {
    ParameterSet s;
    ScriptedDialogue ui{"5", "7", "5", "7", "105", "7", "250"};
    EXPECT_TRUE(runCommand(s, ui, zxbxzbfs));
    EXPECT_EQ(ui.log(), "\r\n测点桩号=250.000\r\n测点位于本身0.000\r\n");
    EXPECT_EQ(s[P::q], 0.0); // the line's azimuth, left by the point's direction
}

// The refusal line of the straight is a line of the run: it goes too.
TEST(Zxbxzbfs, AStartAndPointOfFourEqualValuesEndTheCommandAndTheLineIsGivenBack) {
    ParameterSet s;
    // The first line has coincident ends and is refused, which puts a line in the log. The second
    // is accepted, and only then does the point at (0, 0) meet a start at (0, 0).
    ScriptedDialogue ui{"0", "0", "0", "0", "0", "0", "0", "0", "100", "0", "1000"};
    ui.setLog("old");
    EXPECT_FALSE(runCommand(s, ui, zxbxzbfs));
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>{"输入有误,测点与起点重合,无法计算方位角,请检查测点和起点的坐标!"});
    // Text from before the run must survive when the run's own lines are removed.
    EXPECT_EQ(ui.log(), "old");
    EXPECT_TRUE(ui.caretAtEnd());
    EXPECT_EQ(ui.answersLeft(), 0u);
    // The second point is put back on this early exit as well, while the station p below is never
    // written.
    EXPECT_EQ(s[P::x1], 100.0);
    EXPECT_EQ(s[P::y1], 0.0);
    EXPECT_EQ(s[P::p], 0.0);
}

TEST(Zxbxzbfs, CancelLogsNothing) {
    ParameterSet s;
    // Cancelled at the seventh and last prompt, with point and line already entered.
    ScriptedDialogue ui{"30", "4", "0", "0", "100", "0", kCancel};
    EXPECT_FALSE(runCommand(s, ui, zxbxzbfs));
    EXPECT_EQ(ui.log(), "");
    EXPECT_EQ(s[P::p], 0.0);
}

} // namespace
} // namespace cheheng
