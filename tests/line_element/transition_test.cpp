/*
 * Checks hhqxzbfs1, which takes a measured point and a transition curve and reports the station,
 * the offset and the side, and checks transitionFoot, the calculation on its own. The command
 * tests queue ten answers with answering(), run the command and compare messages, log and
 * parameters. Signs need care: the offset c2 is positive to the left as seen from the start point
 * looking into the curve, so with rising and with falling stations the same sign stands for
 * opposite sides. One test lays out its points by the series of the curve, another repeats the
 * closed form operation by operation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "core/run.h"
#include "horizontal/geometry.h"
#include "line_element/programs.h"
#include "line_element/transition.h"
#include "support/scripted_dialogue.h"

namespace cheheng {
namespace {

using test::Answer;
using test::Prompts;
using test::ScriptedDialogue;

// The transition of the examples: start point (1000, 2000), start azimuth 30,
// length 80 into radius 200.
struct Entry {
    std::string px2, py2;
    std::string o = "500", ls = "80", q = "30", r = "200", hy = "580", n = "1";
    std::string x0 = "1000", y0 = "2000";
};

ScriptedDialogue answering(const Entry& e) {
    ScriptedDialogue ui;
    // The order of the prompts. n comes last, so answers added later serve as its retries or, once
    // n is accepted, as those of a zero length or radius.
    for (const std::string& a : {e.px2, e.py2, e.x0, e.y0, e.o, e.ls, e.q, e.r, e.hy, e.n})
        ui.add(Answer{a});
    return ui;
}

struct ExampleCase {
    const char* what;
    Entry entry;
    const char *message, *log;
};

TEST(Hhqxzbfs1, LogsTheStationShowsTheDistanceAndLogsTheSide) {
    // The message shows the distance without sign in full digits, the log shows c2 with its sign
    // to three decimals. Right is -3.000 with rising stations and 3.000 with falling ones, where
    // 580 - 49.999 gives the station 530.001.
    const ExampleCase cases[] = {
        {"3 m right, rising stations",
         {.px2 = "1040.926", .py2 = "2028.585"},
         "位于缓中线之右侧 2.99994233414853",
         "\r\n测点桩号=549.999\r\n位于缓中线之右侧-3.000\r\n"},
        {"3 m left, rising stations",
         {.px2 = "1044.322", .py2 = "2023.639"},
         "位于缓中线之左侧 2.99946917491526",
         "\r\n测点桩号=549.996\r\n位于缓中线之左侧2.999\r\n"},
        {"right, falling stations",
         {.px2 = "1045.218", .py2 = "2021.15", .o = "580", .hy = "500"},
         "位于缓中线之右侧 3.00020869465564",
         "\r\n测点桩号=530.001\r\n位于缓中线之右侧3.000\r\n"},
        {"on the start point",
         {.px2 = "1000", .py2 = "2000"},
         "位于缓中线之本身 0",
         "\r\n测点桩号=500.000\r\n位于缓中线之本身0.000\r\n"},
    };
    for (const auto& k : cases) {
        ParameterSet s;
        ScriptedDialogue ui = answering(k.entry);
        ui.setLog("before");
        EXPECT_TRUE(runCommand(s, ui, hhqxzbfs1)) << k.what;
        EXPECT_EQ(ui.messages(), std::vector<std::string>{k.message}) << k.what;
        EXPECT_EQ(ui.log(), "before" + std::string(k.log)) << k.what;
        EXPECT_TRUE(ui.caretAtEnd()) << k.what;
        EXPECT_EQ(s[P::q], 30.0) << k.what;
        EXPECT_EQ(s[P::x1], s[P::px2]) << k.what;
        EXPECT_EQ(s[P::y1], s[P::py2]) << k.what;
    }
}

// Scripted as a dialogue would see it: the message box comes between the two log
// lines.
class RecordingOrder : public ScriptedDialogue {
  public:
    using ScriptedDialogue::ScriptedDialogue;
    void message(std::string_view text) override {
        // Taken before the base class handles the message, so it holds the log as it stood when
        // the box appeared.
        logAtMessage = log();
        ScriptedDialogue::message(text);
    }
    std::string logAtMessage;
};

TEST(Hhqxzbfs1, ShowsTheMessageAfterTheStationAndBeforeTheSide) {
    ParameterSet s;
    RecordingOrder ui{"1040.926", "2028.585", "1000", "2000", "500", "80", "30", "200", "580", "1"};
    EXPECT_TRUE(runCommand(s, ui, hhqxzbfs1));
    // The station line has no break behind it yet; the one before the side is written after the
    // message.
    EXPECT_EQ(ui.logAtMessage, "\r\n测点桩号=549.999");
}

TEST(Hhqxzbfs1, LeavesTheDistanceAlongTheOffsetAndTheStation) {
    ParameterSet s;
    ScriptedDialogue ui = answering({.px2 = "1040.926", .py2 = "2028.585"});
    EXPECT_TRUE(runCommand(s, ui, hhqxzbfs1));
    EXPECT_EQ(fixed3(*looseNumber(s[P::l])), "49.999");
    EXPECT_EQ(plainNumber(*looseNumber(s[P::c2])), "-2.99994233414853");
    EXPECT_EQ(s[P::p], 500 + *looseNumber(s[P::l]));
    EXPECT_EQ(s[P::n], Loose{std::string("1")});
}

TEST(Hhqxzbfs1, AsksItsTenPromptsOfferingTheValuesHeld) {
    const std::pair<const char*, NumberParam> asked[] = {
        {"实测北px2？", P::px2}, {"实测东py2？", P::py2}, {"缓和段x0？", P::x0},
        {"缓和段y0？", P::y0},   {"缓和段o？", P::o},     {"缓和段ls？", P::ls},
        {"始点q？", P::q},       {"终点r？", P::r},       {"缓圆点桩号hy？", P::hy}};
    ParameterSet s;
    Prompts expected;
    double value = 0;
    for (const auto& [prompt, param] : asked) {
        s[param] = value += 1.5;
        expected.push_back({prompt, plainNumber(value)});
    }
    // n is kept as text, unlike the nine numbers above, so it is set apart from the loop that
    // gives them 1.5, 3 and so on up to 13.5.
    s[P::n] = std::string("2");
    expected.push_back({"1顺,2逆？", "2"});
    ScriptedDialogue ui = answering({.px2 = "1040.926", .py2 = "2028.585"});
    EXPECT_TRUE(runCommand(s, ui, hhqxzbfs1));
    EXPECT_EQ(ui.prompts(), expected);
}

TEST(Hhqxzbfs1, AsksTheTurningSenseAgainUntilItIsOneOrTwo) {
    ParameterSet s;
    ScriptedDialogue ui = answering({.px2 = "1040.926", .py2 = "2028.585", .n = "3"});
    // Empty text is refused like 3, while " 1.0 " reads as 1 and is stored with its blanks.
    // Refusals go to the log, not to a message, and stay there when the command succeeds.
    ui.add({"", " 1.0 "});
    EXPECT_TRUE(runCommand(s, ui, hhqxzbfs1));
    const Prompts& asked = ui.prompts();
    ASSERT_EQ(asked.size(), 12u);
    EXPECT_EQ(asked[10], (test::Prompt{"1顺,2逆？", "3"}));
    EXPECT_EQ(asked[11], (test::Prompt{"1顺,2逆？", ""}));
    EXPECT_EQ(ui.log(), "\r\n输入有误,1顺,2逆,请重输!\r\n输入有误,1顺,2逆,请重输!"
                        "\r\n测点桩号=549.999\r\n位于缓中线之右侧-3.000\r\n");
    EXPECT_EQ(s[P::n], Loose{std::string(" 1.0 ")});
}

// A point `offset` to the right (negative: left) of the centre line, `along` from
// the start point, on a transition turning left (anticlockwise) towards rising
// stations, laid out from its start point by the series of the curve.
Entry leftTurning(double along, double offset, bool rising) {
    const double x0 = 1000, y0 = 2000, q0 = 30, r = 200, ls = 80, pi = 3.14159265358979;
    // Distances along and across the start azimuth. For along = 50 they are about 50 - 0.031 =
    // 49.969 and 1.302.
    const double u = along - std::pow(along, 5) / (40 * r * r * ls * ls);
    const double v =
        std::pow(along, 3) / (6 * r * ls) - std::pow(along, 7) / (336 * std::pow(r, 3) * std::pow(ls, 3));
    // Seen from the start point the curve turns left when stations rise, right when
    // they fall into it.
    const double inside = rising ? -1 : 1;
    // The tangent turns by along squared / (2 * r * ls), which for 50 is 2500 / 32000 = 0.078 rad
    // or 4.476 degrees: from 30 to 25.524 with rising stations, to 34.476 with falling ones.
    const double a = q0 / 180 * pi,
                 tangent = (q0 + inside * along * along / (2 * r * ls) * 180 / pi) / 180 * pi;
    // x runs north and y east, so the direction to the right of azimuth a is (-sin a, cos a), and
    // inside chooses the side to which the curve bends.
    const double x = x0 + u * std::cos(a) - inside * v * std::sin(a);
    const double y = y0 + u * std::sin(a) + inside * v * std::cos(a);
    // Right looking towards rising stations.
    const double right = rising ? offset : -offset;
    Entry e{.px2 = plainNumber(x - right * std::sin(tangent)),
            .py2 = plainNumber(y + right * std::cos(tangent))};
    // 2 in both cases: the sense is given for rising stations and does not change when the start
    // lies at the higher station.
    e.n = "2";
    if (!rising) {
        e.o = "580";
        e.hy = "500";
    }
    return e;
}

TEST(Hhqxzbfs1, NamesTheSideOfALeftTurningTransitionBothWaysRound) {
    struct Case {
        bool rising;
        double offset;
        const char* side;
        double logged; // c2: positive left with rising stations, right with falling
    } cases[] = {
        {true, 3, "右侧", -3},
        {true, -3, "左侧", 3},
        {false, 3, "右侧", 3},
        {false, -3, "左侧", -3},
    };
    for (const auto& k : cases) {
        ParameterSet s;
        ScriptedDialogue ui = answering(leftTurning(50, k.offset, k.rising));
        EXPECT_TRUE(runCommand(s, ui, hhqxzbfs1));
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].rfind(std::string("位于缓中线之") + k.side + " ", 0), 0u)
            << ui.messages()[0];
        EXPECT_NE(ui.log().find(std::string("位于缓中线之") + k.side), std::string::npos) << ui.log();
        // The points come from the series and the results from another formula, so a few
        // millimetres are allowed. The station is 500 + 50 or 580 - 50.
        EXPECT_NEAR(*looseNumber(s[P::c2]), k.logged, 0.002) << k.rising << " " << k.offset;
        EXPECT_NEAR(s[P::p], k.rising ? 550 : 530, 0.005) << k.rising << " " << k.offset;
        EXPECT_EQ(s[P::q], 30.0);
    }
}

TEST(TransitionFoot, KeepsTheOrderAndGroupingOfEveryOperation) {
    // The closed form written out step by step, on points either side of entry and
    // exit transitions turning both ways: every result must agree to the last bit.
    struct Shape {
        double x0, y0, q0, ls, r;
        Point points[3];
    } shapes[] = {
        {1000, 2000, 30, 80, 200, {{1040.926, 2028.585}, {1044.322, 2023.639}, {1045.218, 2021.15}}},
        {3412345.678,
         512345.678,
         41.6224,
         83.6,
         212.37,
         {{3412380.25, 512377.5}, {3412390.125, 512371.875}, {3412401.5, 512389.75}}},
    };
    // A longer pi would change the last bits of the results, and the comparisons below are exact.
    const double pi = 3.14159265358979;
    for (const Shape& k : shapes)
        for (const bool rising : {true, false})
            for (const int n : {1, 2})
                for (const Point& pt : k.points) {
                    const double x0 = k.x0, y0 = k.y0, q0 = k.q0, ls = k.ls, r = k.r;
                    const double beta = *lineAzimuth(x0, y0, pt.x, pt.y);
                    const double dist = std::sqrt(std::pow(x0 - pt.x, 2) + std::pow(y0 - pt.y, 2));
                    const double along = dist * std::cos(((beta - q0) / 180) * pi);
                    // Worked for the first point with n = 1 and rising stations: along 49.735, l
                    // 49.765, yl 1.283, e 3.009, c2 -3.000 and lFoot 49.999.
                    const double l = along + std::pow(along, 5) / ((40 * std::pow(r, 2)) * std::pow(ls, 2));
                    const double yl = std::pow(l, 3) / ((6 * r) * ls) -
                                      std::pow(l, 7) / ((336 * std::pow(r, 3)) * std::pow(ls, 3));
                    const double tau =
                        ((std::pow(l, 2) / ((2 * r) * ls)) * (180 / pi)) * (1 + l / (ls * 100));
                    // True where the curve bends right as seen from the start point. The
                    // deflection is then taken so that it is positive towards the inside of the
                    // curve in all four combinations.
                    const bool sameSense = rising ? n == 1 : n == 2;
                    const double deflection = sameSense ? beta - q0 : q0 - beta;
                    // How far the point lies inside the curve, measured square to the start
                    // azimuth; the cosine and sine of tau then split it into the offset and a
                    // correction of the length.
                    const double e = dist * std::sin((deflection / 180) * pi) - yl;
                    double c2 = e * std::cos((tau / 180) * pi);
                    if (sameSense) c2 = -c2;
                    const double lFoot = l + e * std::sin((tau / 180) * pi);

                    // The second shape is 83.6 long while hy still differs from o by 80: the
                    // expected values use hy for the direction of the stations and nothing else.
                    const Transition t{{x0, y0},
                                       rising ? 500.0 : 580.0,
                                       ls,
                                       q0,
                                       r,
                                       rising ? 580.0 : 500.0,
                                       n == 1 ? Turn::Clockwise : Turn::Anticlockwise};
                    const TransitionFoot foot = transitionFoot(t, pt, beta);
                    EXPECT_EQ(foot.along, lFoot) << r << " " << rising << n << " " << pt.x;
                    EXPECT_EQ(foot.offset, c2) << r << " " << rising << n << " " << pt.x;
                    EXPECT_EQ(foot.station, rising ? 500 + lFoot : 580 - lFoot) << r << " " << rising << n;
                }
}

TEST(Hhqxzbfs1, AZeroLengthOrRadiusIsAskedAgainOfferingIt) {
    const struct {
        const char* what;
        Entry entry;
        Answer again;
        test::Prompt asked;
        const char* message;
    } cases[] = {
        {"no length",
         {.px2 = "1040.926", .py2 = "2028.585", .ls = "0"},
         "80",
         {"缓和段ls？", "0"},
         "输入有误,缓和段ls为0,缓和曲线长不能为0,请重输!"},
        {"no radius",
         {.px2 = "1040.926", .py2 = "2028.585", .r = "0"},
         "200",
         {"终点r？", "0"},
         "输入有误,终点r为0,半径不能为0,请重输!"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ParameterSet s;
        ScriptedDialogue ui = answering(k.entry);
        // Queued behind n, since the zero is asked again after all ten questions.
        ui.add(k.again);
        EXPECT_TRUE(runCommand(s, ui, hhqxzbfs1));
        EXPECT_EQ(ui.prompts().size(), 11u);
        EXPECT_EQ(ui.prompts().back(), k.asked);
        EXPECT_EQ(ui.messages(), (std::vector<std::string>{k.message, "位于缓中线之右侧 2.99994233414853"}));
        EXPECT_EQ(ui.log(), "\r\n测点桩号=549.999\r\n位于缓中线之右侧-3.000\r\n");
        EXPECT_EQ(ui.answersLeft(), 0u);
    }
}

// No single entry is at fault: the command ends with a message saying what is
// wrong, and the refusal line of the sense "3" is taken back out of the log.
TEST(Hhqxzbfs1, EndsWithAMessageWhereNoSingleEntryIsAtFault) {
    // Coinciding points alone do not fail: the example on the start point (1000, 2000) succeeds.
    // Here x and y are equal as well.
    const struct {
        const char* what;
        Entry entry;
        const char* message;
    } cases[] = {
        {"start at the curve end",
         {.px2 = "1040.926", .py2 = "2028.585", .hy = "500"},
         "输入有误,缓和段o与缓圆点桩号hy相等,无法判断桩号增减方向,请检查缓和段o和缓圆点桩号hy!"},
        {"four equal values for the line azimuth",
         {.px2 = "5", .py2 = "5", .x0 = "5", .y0 = "5"},
         "输入有误,测点与起点重合,无法计算方位角,请检查测点和起点的坐标!"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ParameterSet s;
        // Preset to show that a failing command leaves an earlier result in place, while entries
        // such as q are already stored.
        s[P::l] = 1.0;
        Entry entry = k.entry;
        entry.n = "3";
        ScriptedDialogue ui = answering(entry);
        ui.add("1");
        ui.setLog("old");
        EXPECT_FALSE(runCommand(s, ui, hhqxzbfs1));
        EXPECT_EQ(ui.messages(), std::vector<std::string>{k.message});
        EXPECT_EQ(ui.log(), "old");
        EXPECT_TRUE(ui.caretAtEnd());
        EXPECT_EQ(ui.answersLeft(), 0u);
        EXPECT_EQ(s[P::q], 30.0);
        EXPECT_EQ(s[P::l], Loose{1.0});
        EXPECT_EQ(s[P::c2], Loose{});
    }
}

} // namespace
} // namespace cheheng
