/*
 * Runs the commands zszcx1, zscx1 and fscx1 against scripted answers and checks the prompts,
 * messages, log text and ParameterSet they leave. zszcx1 works from the set alone, zscx1 turns a
 * station and an offset into a point, and fscx1 turns a point back into station and offset. The
 * helpers forward() and inverse() queue the answers in the order each program asks, so they have
 * to change together with the prompt lists. The closing test passes the point found by zscx1 to
 * fscx1 and expects the original entries back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/number_text.h"
#include "core/run.h"
#include "line_element/commands.h"
#include "line_element/element.h"
#include "line_element/programs.h"
#include "support/scripted_dialogue.h"

namespace cheheng {
namespace {

using test::Answer;
using test::Prompts;
using test::ScriptedDialogue;

const std::vector<std::string> kForwardPrompts = {"待求点桩号p",
                                                  "宽c(-z  +y)",
                                                  "斜交角(左夹或右转)m",
                                                  "起点桩号o",
                                                  "止点桩号h",
                                                  "起点坐标x",
                                                  "起点坐标y",
                                                  "起点方位g",
                                                  "起点曲率r0",
                                                  "止点曲率r",
                                                  "转向系数q(-1左，直0，1右)"};
// The inverse asks coordinates before stations and puts m after q, so answers queued for one
// program do not fit the other.
const std::vector<std::string> kInversePrompts = {"测点x",
                                                  "测点y",
                                                  "起点坐标x",
                                                  "起点坐标y",
                                                  "起点桩号o",
                                                  "止点桩号h",
                                                  "起点方位g",
                                                  "起点曲率r0",
                                                  "止点曲率r",
                                                  "转向系数q(左-1,直0,右1)",
                                                  "右斜交角(左夹或右转)m"};

// The element of the examples: a transition from a straight into radius 100 over
// the stations 0 to 50, from the origin heading north, turning right.
struct ElementEntry {
    // Text, because these stand for typed answers: a case can hold "1E10" or a refused "0" as
    // entered. Cases name just the members that differ, and designated initializers must keep the
    // order declared here.
    std::string o = "0", h = "50", x0 = "0", y0 = "0", g = "0", r0 = "1E10", r = "100", q = "1";
};

ScriptedDialogue forward(std::string p, std::string c, std::string m, const ElementEntry& e = {}) {
    ScriptedDialogue ui;
    // q goes last, as in kForwardPrompts, so an answer a test adds afterwards is read as the retry
    // of q or of a zero radius.
    for (const std::string& a : {p, c, m, e.o, e.h, e.x0, e.y0, e.g, e.r0, e.r, e.q})
        ui.add(Answer{a});
    return ui;
}

ScriptedDialogue inverse(std::string px2, std::string py2, std::string m, const ElementEntry& e = {}) {
    ScriptedDialogue ui;
    // With m last, answers added later are read after m. A retry of q cannot be scripted this way,
    // because it has to stand before m.
    for (const std::string& a : {px2, py2, e.x0, e.y0, e.o, e.h, e.g, e.r0, e.r, e.q, m})
        ui.add(Answer{a});
    return ui;
}

// Dereferences without a test, so the value must read as a number; call it after a command that
// has succeeded.
double number(const Loose& value) {
    return *looseNumber(value);
}

TEST(LineElementCommands, AreRegisteredByTheirButtonNames) {
    std::vector<std::string> names;
    for (const Command& command : lineElementCommands())
        names.emplace_back(command.name);
    EXPECT_EQ(names, (std::vector<std::string>{"zszcx1", "zscx1", "fscx1", "hhqxzbfs1"}));
    EXPECT_EQ(lineElementCommands()[0].run, &zszcx1);
}

// The rate d is (1/100 - 1/1E10) / (2 * 50) = 9.9999999E-05, so at z = 50 the tangent has turned
// by about d * 50 * 50 = 0.25 rad or 14.324 degrees. Adding m = 90 gives f = 104.324, and going 5
// along f from the centre line point (49.688, 4.148) ends at (48.451, 8.993).
TEST(Zszcx1, WritesFThenXAndYAndNothingElse) {
    ParameterSet s;
    s[P::g] = 0;
    s[P::q] = 1;
    s[P::r0] = 1e10;
    s[P::m] = 90;
    s[P::c] = 5;
    s[P::d] = std::string("9.9999999E-05"); // loose values as the record workbook may hold them
    s[P::z] = std::string(" 50 ");
    s[P::x] = std::string("old");
    // Copied before the run. Once f, x and y are taken over from the result, equality proves that
    // no other parameter changed, not even the text forms of d and z.
    ParameterSet expected = s;
    ScriptedDialogue ui;
    EXPECT_TRUE(runCommand(s, ui, zszcx1));
    EXPECT_EQ(fixed3(s[P::f]), "104.324");
    EXPECT_EQ(fixed3(number(s[P::x])), "48.451");
    EXPECT_EQ(fixed3(number(s[P::y])), "8.993");
    expected[P::f] = s[P::f];
    expected[P::x] = s[P::x];
    expected[P::y] = s[P::y];
    EXPECT_EQ(s, expected);
    EXPECT_TRUE(std::holds_alternative<double>(s[P::x]));
    EXPECT_TRUE(ui.prompts().empty());
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(ui.log(), "");
}

// Pass 0 has a zero r0, pass 1 a z that is no number and pass 2 a d that is none. The command must
// return false and leave the whole set as it was, without a message, so a caller has to look at
// the return value.
TEST(Zszcx1, WithoutAResultItWritesNothing) {
    for (int fault = 0; fault < 3; ++fault) {
        ParameterSet s;
        s[P::r0] = fault == 0 ? 0 : 100;
        s[P::z] = fault == 1 ? Loose{std::string("abc")} : Loose{50.0};
        s[P::d] = fault == 2 ? Loose{std::string("x")} : Loose{};
        const ParameterSet before = s;
        ScriptedDialogue ui;
        EXPECT_FALSE(runCommand(s, ui, zszcx1)) << fault;
        EXPECT_EQ(s, before) << fault;
        EXPECT_TRUE(ui.messages().empty()) << fault;
    }
}

TEST(Zscx1, AsksItsElevenPromptsOfferingTheValuesHeld) {
    ParameterSet s;
    const NumberParam asked[] = {P::p, P::c, P::m, P::o, P::h, P::x0, P::y0, P::g, P::r0, P::r};
    // Ten different values, 1.5 up to 10.5, so a prompt offering the wrong parameter fails. The
    // fourth one, o, must offer 4.5.
    double value = 0.5;
    for (NumberParam param : asked)
        s[param] = value += 1;
    s[P::q] = -1;
    ScriptedDialogue ui = forward("50", "5", "90");
    EXPECT_TRUE(runCommand(s, ui, zscx1));
    Prompts expected;
    for (std::size_t k = 0; k < kForwardPrompts.size(); ++k)
        expected.push_back({kForwardPrompts[k], k < 10 ? plainNumber(1.5 + static_cast<double>(k)) : "-1"});
    EXPECT_EQ(ui.prompts(), expected);
}

struct ForwardCase {
    const char* what;
    const char *p, *c;
    ElementEntry element;
    const char* log;
};

TEST(Zscx1, LogsTheTangentAzimuthAndThePoint) {
    // The distance along the element is taken without sign: |50 - 100|, |150 - 100| and |-50 - 0|
    // are all 50 and give the same point. Turning left mirrors y and the azimuth, which is logged
    // as -14.324 and not brought into 0 to 360. On the straight, radii of 1E10 and q = 0 leave the
    // azimuth at 0.
    const ForwardCase cases[] = {
        {"offset right", "50", "5", {}, "\r\nFWJ=14.324\r\nx=48.451\r\ny=8.993\r\n"},
        {"centre line", "50", "0", {}, "\r\nFWJ=14.324\r\nx=49.688\r\ny=4.148\r\n"},
        {"turning left", "50", "0", {.q = "-1"}, "\r\nFWJ=-14.324\r\nx=49.688\r\ny=-4.148\r\n"},
        {"falling stations", "50", "0", {.o = "100", .h = "50"}, "\r\nFWJ=14.324\r\nx=49.688\r\ny=4.148\r\n"},
        {"before the start of falling stations",
         "150",
         "0",
         {.o = "100", .h = "50"},
         "\r\nFWJ=14.324\r\nx=49.688\r\ny=4.148\r\n"},
        {"before the start", "-50", "0", {}, "\r\nFWJ=14.324\r\nx=49.688\r\ny=4.148\r\n"},
        {"straight",
         "100",
         "0",
         {.h = "100", .r0 = "1E10", .r = "1E10", .q = "0"},
         "\r\nFWJ=0.000\r\nx=100.000\r\ny=0.000\r\n"},
    };
    for (const auto& k : cases) {
        ParameterSet s;
        ScriptedDialogue ui = forward(k.p, k.c, "90", k.element);
        EXPECT_TRUE(runCommand(s, ui, zscx1)) << k.what;
        EXPECT_EQ(ui.log(), k.log) << k.what;
        EXPECT_TRUE(ui.caretAtEnd()) << k.what;
        EXPECT_TRUE(ui.messages().empty()) << k.what;
    }
}

TEST(Zscx1, LeavesTheRateTheDistanceTheTangentAndThePoint) {
    ParameterSet s;
    ScriptedDialogue ui = forward("150", "5", "90", {.o = "100", .h = "50"});
    EXPECT_TRUE(runCommand(s, ui, zscx1));
    EXPECT_EQ(s[P::d], Loose{curvatureRate(100, 50, 1e10, 100)});
    EXPECT_EQ(s[P::z], Loose{50.0});
    EXPECT_EQ(fixed6(s[P::f]), "14.323945"); // the offset line less m: the tangent
    EXPECT_EQ(fixed3(number(s[P::x])), "48.451");
    EXPECT_EQ(fixed3(number(s[P::y])), "8.993");
    EXPECT_EQ(s[P::q], 1.0);
    // p keeps the station as typed, although z = |150 - 100| no longer tells on which side of the
    // start it lay.
    EXPECT_EQ(s[P::p], 150.0);
}

TEST(Zscx1, RefusesATurnCoefficientOtherThanMinusOneZeroOrOne) {
    ParameterSet s;
    ScriptedDialogue ui = forward("50", "5", "90", {.q = "2"});
    // Read after the refused 2: 0.5 is refused as well and 1 accepted, which makes 11 + 2 prompts
    // and two messages. Each repeat offers the value just refused.
    ui.add({"0.5", "1"});
    EXPECT_TRUE(runCommand(s, ui, zscx1));
    EXPECT_EQ(ui.messages(), std::vector<std::string>(2, "q值输入不在允许范围内！请重输。"));
    const Prompts& asked = ui.prompts();
    ASSERT_EQ(asked.size(), 13u);
    EXPECT_EQ(asked[11], (test::Prompt{"转向系数q(-1左，直0，1右)", "2"}));
    EXPECT_EQ(asked[12], (test::Prompt{"转向系数q(-1左，直0，1右)", "0.5"}));
    EXPECT_EQ(ui.log(), "\r\nFWJ=14.324\r\nx=48.451\r\ny=8.993\r\n");
}

const std::string kEqualStations =
    "输入有误,起点桩号o与止点桩号h相等,线元长度为0,曲率变化率无法计算,请检查起点桩号和止点桩号!";

// A zero radius, asked again until it is not 0, offering the 0.
struct ZeroRadiusCase {
    const char* what;
    ElementEntry element;
    std::vector<Answer> again;
    Prompts asked;
    std::vector<std::string> messages;
};

const std::string kZeroStart = "输入有误,起点曲率r0为0,半径不能为0,请重输!直线请输入很大的半径,如1E10";
const std::string kZeroEnd = "输入有误,止点曲率r为0,半径不能为0,请重输!直线请输入很大的半径,如1E10";

// Shared by the tests of both programs. With both radii zero the start radius is settled first,
// and a repeated zero brings the message again.
const ZeroRadiusCase kZeroRadius[] = {
    {"zero start radius", {.r0 = "0"}, {"1E10"}, {{"起点曲率r0", "0"}}, {kZeroStart}},
    {"zero end radius", {.r = "0"}, {"100"}, {{"止点曲率r", "0"}}, {kZeroEnd}},
    {"both zero",
     {.r0 = "0", .r = "0"},
     {"1E10", "100"},
     {{"起点曲率r0", "0"}, {"止点曲率r", "0"}},
     {kZeroStart, kZeroEnd}},
    {"zero again",
     {.r0 = "0"},
     {"0", "1E10"},
     {{"起点曲率r0", "0"}, {"起点曲率r0", "0"}},
     {kZeroStart, kZeroStart}},
};

// The rate of curvature needs the element length, here 50 - 50 = 0. All eleven answers are used up
// before the command gives up, and neither the log nor d, x and f are touched.
TEST(Zscx1, EqualStationsEndTheCommandSayingWhatIsWrong) {
    ParameterSet s;
    ScriptedDialogue ui = forward("50", "5", "90", {.o = "50", .h = "50"});
    ui.setLog("old");
    EXPECT_FALSE(runCommand(s, ui, zscx1));
    // Without the hint for straights, which belongs to a zero radius.
    EXPECT_EQ(ui.messages(), std::vector<std::string>{kEqualStations});
    EXPECT_EQ(ui.log(), "old");
    EXPECT_TRUE(ui.caretAtEnd());
    EXPECT_EQ(ui.answersLeft(), 0u);
    EXPECT_EQ(s[P::d], Loose{});
    EXPECT_EQ(s[P::x], Loose{});
    EXPECT_EQ(s[P::f], 0.0);
}

TEST(Zscx1, AZeroRadiusIsAskedAgainOfferingIt) {
    for (const auto& k : kZeroRadius) {
        SCOPED_TRACE(k.what);
        ParameterSet s;
        ScriptedDialogue ui = forward("50", "5", "90", k.element);
        for (const Answer& answer : k.again)
            ui.add(answer);
        EXPECT_TRUE(runCommand(s, ui, zscx1));
        EXPECT_EQ(ui.messages(), k.messages);
        // A zero radius is asked again after the eleventh prompt, not straight after its own.
        // Asking earlier would consume the next answer of the script.
        EXPECT_EQ(Prompts(ui.prompts().begin() + 11, ui.prompts().end()), k.asked);
        EXPECT_EQ(ui.log(), "\r\nFWJ=14.324\r\nx=48.451\r\ny=8.993\r\n");
        EXPECT_EQ(ui.answersLeft(), 0u);
    }
}

TEST(Zscx1, EndsWithAMessageWhenTheResultOverflows) {
    ParameterSet s;
    // 1E300 over a radius of 1E-300 would be 1E600, far past the largest double of about 1.8E308.
    // The command has to notice and store no point.
    ScriptedDialogue ui = forward("1E300", "0", "90", {.r0 = "1E-300", .r = "1E-300"});
    EXPECT_FALSE(runCommand(s, ui, zscx1));
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"输入有误,计算结果超出数值范围,请检查输入的数据!"});
    EXPECT_EQ(ui.log(), "");
    EXPECT_EQ(s[P::x], Loose{});
}

TEST(Fscx1, AsksItsElevenPromptsWithTheSkewAngleLast) {
    ParameterSet s;
    s[P::px2] = 48.451;
    s[P::m] = 60;
    ScriptedDialogue ui = inverse("48.451", "8.993", "90");
    EXPECT_TRUE(runCommand(s, ui, fscx1));
    EXPECT_EQ(ui.promptTexts(), kInversePrompts);
    EXPECT_EQ(ui.prompts().front().offered, "48.451");
    EXPECT_EQ(ui.prompts().back().offered, "60");
}

struct InverseCase {
    const char* what;
    const char *px2, *py2, *m;
    ElementEntry element;
    const char* log;
};

TEST(Fscx1, LogsTheStationAndTheOffset) {
    const ElementEntry straight{.h = "100", .r0 = "1E10", .r = "1E10", .q = "0"};
    // In the skewed case the line through (30, 4) meets the straight at 60 degrees: the offset is
    // 4 / sin 60 = 4.619 and the station 30 - 4 / tan 60 = 27.691. Heading east, right is south,
    // so x = -4 gives an offset of +4. With falling stations the distance is taken off the start,
    // 1050 - 50 = 1000.
    const InverseCase cases[] = {
        {"transition",
         "48.451",
         "8.993",
         "90",
         {},
         "\r\n测点桩号P=50.000\r\n测点离主圆曲线距离(-左+右)=5.000\r\n"},
        {"falling stations",
         "48.451",
         "8.993",
         "90",
         {.o = "1050", .h = "1000"},
         "\r\n测点桩号P=1000.000\r\n测点离主圆曲线距离(-左+右)=5.000\r\n"},
        {"straight, right", "30", "4", "90", straight,
         "\r\n测点桩号P=30.000\r\n测点离主圆曲线距离(-左+右)=4.000\r\n"},
        {"straight, left", "30", "-4", "90", straight,
         "\r\n测点桩号P=30.000\r\n测点离主圆曲线距离(-左+右)=-4.000\r\n"},
        {"straight, skewed", "30", "4", "60", straight,
         "\r\n测点桩号P=27.691\r\n测点离主圆曲线距离(-左+右)=4.619\r\n"},
        {"heading due east",
         "-4",
         "30",
         "90",
         {.h = "100", .g = "90", .r0 = "1E10", .r = "1E10", .q = "0"},
         "\r\n测点桩号P=30.000\r\n测点离主圆曲线距离(-左+右)=4.000\r\n"},
    };
    for (const auto& k : cases) {
        ParameterSet s;
        ScriptedDialogue ui = inverse(k.px2, k.py2, k.m, k.element);
        EXPECT_TRUE(runCommand(s, ui, fscx1)) << k.what;
        EXPECT_EQ(ui.log(), k.log) << k.what;
        EXPECT_TRUE(ui.caretAtEnd()) << k.what;
        EXPECT_TRUE(ui.messages().empty()) << k.what;
    }
}

TEST(Fscx1, LeavesTheFootTheOffsetAndTheStation) {
    ParameterSet s;
    ScriptedDialogue ui = inverse("48.451", "8.993", "90");
    EXPECT_TRUE(runCommand(s, ui, fscx1));
    // The same search called directly with the element and point of the dialogue. The comparisons
    // below are exact, so both ways must pass identical numbers.
    const FootSearch found =
        searchFoot({{0, 0}, 0, 1, 1e10, curvatureRate(0, 50, 1e10, 100)}, 90, {48.451, 8.993});
    EXPECT_EQ(s[P::d], Loose{curvatureRate(0, 50, 1e10, 100)});
    EXPECT_EQ(s[P::z], Loose{found.z});
    EXPECT_EQ(s[P::c], found.offset);
    EXPECT_EQ(s[P::c2], Loose{found.offset});
    // The station equals the distance z because the element starts at o = 0 with rising stations.
    EXPECT_EQ(s[P::p], found.z);
    EXPECT_EQ(s[P::x], Loose{found.foot.point.x});
    EXPECT_EQ(s[P::y], Loose{found.foot.point.y});
    EXPECT_EQ(fixed3(s[P::f]), "104.324"); // the tangent at the foot plus m, not reduced
}

TEST(Fscx1, RefusesATurnCoefficientAsTheForwardProgramDoes) {
    ParameterSet s;
    ScriptedDialogue ui;
    // Written out instead of using inverse(), since the second q answer, 1, has to come before m.
    // Unlike a zero radius, a wrong q is asked again at once.
    ui.add({"48.451", "8.993", "0", "0", "0", "50", "0", "1E10", "100", "-2", "1", "90"});
    EXPECT_TRUE(runCommand(s, ui, fscx1));
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"q值输入不在允许范围内！请重输。"});
    ASSERT_EQ(ui.prompts().size(), 12u);
    EXPECT_EQ(ui.prompts()[10], (test::Prompt{"转向系数q(左-1,直0,右1)", "-2"}));
    EXPECT_EQ(ui.prompts()[11].text, "右斜交角(左夹或右转)m");
    EXPECT_EQ(ui.log(), "\r\n测点桩号P=50.000\r\n测点离主圆曲线距离(-左+右)=5.000\r\n");
}

TEST(Fscx1, EqualStationsEndTheCommandAndAZeroRadiusIsAskedAgainAsInTheForwardProgram) {
    {
        ParameterSet s;
        ScriptedDialogue ui = inverse("48.451", "8.993", "90", {.o = "50", .h = "50"});
        ui.setLog("old");
        EXPECT_FALSE(runCommand(s, ui, fscx1));
        EXPECT_EQ(ui.messages(), std::vector<std::string>{kEqualStations});
        EXPECT_EQ(ui.log(), "old");
        EXPECT_EQ(ui.answersLeft(), 0u);
        EXPECT_EQ(s[P::d], Loose{});
    }
    for (const auto& k : kZeroRadius) {
        SCOPED_TRACE(k.what);
        ParameterSet s;
        ScriptedDialogue ui = inverse("48.451", "8.993", "90", k.element);
        for (const Answer& answer : k.again)
            ui.add(answer);
        EXPECT_TRUE(runCommand(s, ui, fscx1));
        EXPECT_EQ(ui.messages(), k.messages);
        // After the skew angle, the last of the eleven.
        EXPECT_EQ(Prompts(ui.prompts().begin() + 11, ui.prompts().end()), k.asked);
        EXPECT_EQ(ui.log(), "\r\n测点桩号P=50.000\r\n测点离主圆曲线距离(-左+右)=5.000\r\n");
        EXPECT_EQ(ui.answersLeft(), 0u);
    }
}

TEST(Fscx1, SaysSoWhenTheSearchDoesNotSettle) {
    // 100 m outside the end of a transition into radius 10.
    ParameterSet s;
    // fscx1 does not ask for p, so the preset 7 shows whether a failed search has written a
    // station.
    s[P::p] = 7;
    ScriptedDialogue ui = inverse("50", "-100", "90", {.r = "10"});
    ui.setLog("before");
    EXPECT_FALSE(runCommand(s, ui, fscx1));
    // The failure goes into the log, on a line of its own behind the old text, and not into a
    // message.
    EXPECT_EQ(ui.log(), "before\r\n反算未收敛,测点离线元过远或数据有误");
    EXPECT_TRUE(ui.caretAtEnd());
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(s[P::p], 7.0);
    EXPECT_EQ(s[P::c2], Loose{});
    EXPECT_EQ(s[P::x], Loose{});
}

struct RoundTrip {
    const char* what;
    const char *p, *c, *m;
    ElementEntry element;
};

TEST(LineElementPrograms, TheInverseOfAForwardPointGivesBackItsStationAndOffset) {
    // Each p lies between o and h. zscx1 drops the sign of the distance from o, so a station
    // before the start would come back mirrored: -50 on an element starting at 0 returns as 50.
    const RoundTrip cases[] = {
        {"entry transition to the right, rising",
         "1287.5",
         "-12.5",
         "90",
         {.o = "1200",
          .h = "1320",
          .x0 = "3412345.678",
          .y0 = "512345.678",
          .g = "41.6224",
          .r0 = "1E10",
          .r = "350",
          .q = "1"}},
        {"exit transition to the left, falling, skewed",
         "2412.345",
         "8.25",
         "75",
         {.o = "2500",
          .h = "2380",
          .x0 = "3412345.678",
          .y0 = "512345.678",
          .g = "318.75",
          .r0 = "600",
          .r = "1E10",
          .q = "-1"}},
        {"arc to the left, rising, outside",
         "861.2",
         "15",
         "90",
         {.o = "800",
          .h = "900",
          .x0 = "2540118.02",
          .y0 = "438870.4",
          .g = "200.5",
          .r0 = "250",
          .r = "250",
          .q = "-1"}},
        {"compound curve to the right, falling, skewed the other way",
         "4950.75",
         "-6",
         "120",
         {.o = "5000",
          .h = "4900",
          .x0 = "2540118.02",
          .y0 = "438870.4",
          .g = "95",
          .r0 = "800",
          .r = "300",
          .q = "1"}},
        {"long transition, far offset",
         "10290",
         "-45.125",
         "90",
         {.o = "10000",
          .h = "10300",
          .x0 = "4312000.5",
          .y0 = "389211.75",
          .g = "137.25",
          .r0 = "1E10",
          .r = "1200",
          .q = "-1"}},
        {"straight",
         "333.333",
         "3",
         "90",
         {.o = "300", .h = "400", .x0 = "100", .y0 = "200", .g = "200", .r0 = "1E10", .r = "1E10", .q = "0"}},
    };
    for (const auto& k : cases) {
        ParameterSet s;
        ScriptedDialogue there = forward(k.p, k.c, k.m, k.element);
        ASSERT_TRUE(runCommand(s, there, zscx1)) << k.what;
        // Passed on with plainNumber and not fixed3: coordinates rounded to three decimals could
        // shift the last digit of the logged station or offset.
        ScriptedDialogue back =
            inverse(plainNumber(number(s[P::x])), plainNumber(number(s[P::y])), k.m, k.element);
        ASSERT_TRUE(runCommand(s, back, fscx1)) << k.what;
        EXPECT_EQ(back.log(), "\r\n测点桩号P=" + fixed3(*parseNumber(k.p)) +
                                  "\r\n测点离主圆曲线距离(-左+右)=" + fixed3(*parseNumber(k.c)) + "\r\n")
            << k.what;
    }
}

} // namespace
} // namespace cheheng
