/*
 * Checks the vertical-curve commands syqx and syqxbx through scripted dialogues, and the circle
 * geometry behind them by direct calls. expectElevations runs one curve at several stations, while
 * the other tests cover the order of the prompts, refused types, cancelling and the edge line.
 * Expected logs are built by curveLog, so a change to the wording of the result lines is made
 * there once.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/number_text.h"
#include "core/run.h"
#include "support/scripted_dialogue.h"
#include "vertical/geometry.h"
#include "vertical/vertical_curve.h"

namespace cheheng {
namespace {

using test::kCancel;
using test::Prompts;
using test::ScriptedDialogue;

// Builds the three result lines in the order syqx logs them. The last label has no equals sign, so
// the elevation follows the bracket directly.
std::string curveLog(const char* tangent, const char* arc, const char* z) {
    return std::string("\r\n坡算切线=") + tangent + "\r\n坡算弧长=" + arc + "\r\nz(竖圆曲线段中桩之高程)" + z;
}

// The station is text because it is typed into the script, and the elevation is text because it is
// compared with the printed result.
struct StationCase {
    const char* p;
    const char* z;
};

// m = 1000, h = 100 throughout.
void expectElevations(const char* i0, const char* i, const char* r2, const char* k2, const char* tangent,
                      const char* arc, const char* q, const char* d,
                      std::initializer_list<StationCase> stations) {
    // Each station gets a fresh parameter set and dialogue, so no value carries over. Tangent,
    // arc, q and d do not depend on the station, and the same expected texts serve all of them.
    for (const auto& k : stations) {
        ParameterSet s;
        ScriptedDialogue ui{k.p, "1000", "100", i0, i, r2, k2};
        EXPECT_TRUE(runCommand(s, ui, syqx));
        EXPECT_EQ(ui.log(), curveLog(tangent, arc, k.z)) << "p = " << k.p;
        EXPECT_TRUE(ui.caretAtEnd());
        // q is the angle of the first grade in degrees: atan(0.02) gives 1.145763.
        EXPECT_EQ(fixed6(s[P::q]), q);
        EXPECT_EQ(fixed3(*looseNumber(s[P::d])), d);
        EXPECT_EQ(fixed3(*looseNumber(s[P::z])), k.z);
    }
}

TEST(Syqx, CrestAtEveryStationBeforeOnAndBeyondTheCurve) {
    // The grades turn by 2.864 degrees, so T = 5000 * tan(1.432 degrees) = 124.997 and the curve
    // runs from 1000 - T = 875.003 to 1124.997. At 1000 the crest lies at 98.438, below the change
    // elevation of 100.
    expectElevations("0.02", "-0.03", "5000", "1", "124.997", "249.942", "1.145763", "99.980",
                     {{"1000", "98.438"},
                      {"950", "98.438"},
                      {"1050", "97.937"},
                      {"875.003", "97.501"},  // start of the curve
                      {"1124.997", "96.249"}, // its end
                      {"800", "95.437"},      // before it, on the circle continued
                      {"1200", "93.434"}});   // beyond it
}

TEST(Syqx, SagAtEveryStationBeforeOnAndBeyondTheCurve) {
    // A falling first grade makes both q and d negative. The sag at 1000 lies above the change
    // point, at 100.937 against 100.
    expectElevations("-0.03", "0.02", "3000", "2", "74.998", "149.965", "-1.718358", "-89.960",
                     {{"1000", "100.937"}, {"925.002", "102.249"}, {"900", "103.103"}, {"1100", "102.105"}});
}

// With no turn the tangent is 0, so the curve starts at the change point itself and crest and sag
// both give its elevation. Only that station is checked, because elsewhere the circle would be
// followed and not the grade.
TEST(Syqx, EqualGradesHaveNoCurveAndGiveTheChangeElevationAtTheChangePoint) {
    expectElevations("0.02", "0.02", "5000", "1", "0.000", "0.000", "1.145763", "99.980",
                     {{"1000", "100.000"}});
    expectElevations("0.02", "0.02", "5000", "2", "0.000", "0.000", "1.145763", "99.980",
                     {{"1000", "100.000"}});
}

TEST(Syqx, AsksInOrderOfferingTheCurrentValuesAndKeepsTheTypeAsTyped) {
    ParameterSet s;
    ScriptedDialogue ui{"1000", "1000", "100", "0.02", "-0.03", "5000", "1.0"};
    EXPECT_TRUE(runCommand(s, ui, syqx));
    EXPECT_EQ(ui.prompts(), (Prompts{{"计算桩号？", "0"},
                                     {"变坡点桩号？", "0"},
                                     {"变坡点高程？", "0"},
                                     {"第一坡度？", "0"},
                                     {"第二坡度？", "0"},
                                     {"竖曲线半径？", "0"},
                                     {"1凸,凹2？", ""}}));
    EXPECT_EQ(s[P::k2], Loose{std::string("1.0")});

    // Clears the log as well, so the check at the end sees the second run alone.
    ui.clearRecord();
    ui.add({"1050", "1000", "100", "0.02", "-0.03", "5000", "1.0"});
    EXPECT_TRUE(runCommand(s, ui, syqx));
    EXPECT_EQ(ui.prompts(), (Prompts{{"计算桩号？", "1000"},
                                     {"变坡点桩号？", "1000"},
                                     {"变坡点高程？", "100"},
                                     {"第一坡度？", "0.02"},
                                     {"第二坡度？", "-0.03"},
                                     {"竖曲线半径？", "5000"},
                                     {"1凸,凹2？", "1.0"}}));
    EXPECT_EQ(ui.log(), curveLog("124.997", "249.942", "97.937"));
}

TEST(Syqx, RefusesAnyTypeButOneOrTwoInTheLogWithoutLoggingAResult) {
    ParameterSet s;
    s[P::z] = 55.5; // an earlier elevation, never to be logged as this one
    // The entries 3 and the empty text are refused and 2 is accepted, so six values and three
    // tries at the type make nine prompts.
    ScriptedDialogue ui{"1000", "1000", "100", "-0.03", "0.02", "3000", "3", "", "2"};
    EXPECT_TRUE(runCommand(s, ui, syqx));
    EXPECT_EQ(ui.promptTexts().size(), 9u);
    EXPECT_EQ(ui.prompts()[7], (test::Prompt{"1凸,凹2？", "3"}));
    EXPECT_EQ(ui.prompts()[8], (test::Prompt{"1凸,凹2？", ""}));
    EXPECT_EQ(ui.log(), "\r\n输入有误,1凸,2凹,请重输!\r\n输入有误,1凸,2凹,请重输!" +
                            curveLog("74.998", "149.965", "100.937"));
    EXPECT_TRUE(ui.messages().empty());

    // The same parameters serve again, with z set back to the marker. Since z is written only
    // after a type is accepted, the cancel must leave 55.5 in place.
    ScriptedDialogue cancelled{"1000", "1000", "100", "-0.03", "0.02", "3000", "0", kCancel};
    s[P::z] = 55.5;
    EXPECT_FALSE(runCommand(s, cancelled, syqx));
    EXPECT_EQ(cancelled.log(), "\r\n输入有误,1凸,2凹,请重输!");
    EXPECT_EQ(s[P::z], Loose{55.5});
}

TEST(Syqxbx, AsksItsThreeValuesThenTheCurveAndLogsTheEdgeLast) {
    struct EdgeCase {
        const char *i0, *i, *r2, *k2;
        std::string log;
    };
    // Both rows lower the centre line by 0.5 + 3.75 * 0.02 = 0.575, so the crest goes from 98.438
    // to 97.863 and the sag from 100.937 to 100.362.
    const EdgeCase cases[] = {
        {"0.02", "-0.03", "5000", "1",
         curveLog("124.997", "249.942", "98.438") + "\r\nPZ(竖圆边桩)=97.863\r\n"},
        {"-0.03", "0.02", "3000", "2",
         curveLog("74.998", "149.965", "100.937") + "\r\nPZ(竖圆边桩)=100.362\r\n"},
    };
    for (const auto& k : cases) {
        ParameterSet s;
        ScriptedDialogue ui{"3.75", "0.5", "0.02", "1000", "1000", "100", k.i0, k.i, k.r2, k.k2};
        EXPECT_TRUE(runCommand(s, ui, syqxbx));
        EXPECT_EQ(ui.promptTexts(), (std::vector<std::string>{"竖宽？", "向下距离？", "横坡？", "计算桩号？",
                                                              "变坡点桩号？", "变坡点高程？", "第一坡度？",
                                                              "第二坡度？", "竖曲线半径？", "1凸,凹2？"}));
        EXPECT_EQ(ui.log(), k.log);
        EXPECT_TRUE(ui.caretAtEnd());
        // Compared with the stored z and not its printed three decimals, which allows so tight a
        // tolerance. No grade factor enters here, unlike in szxbx.
        EXPECT_NEAR(*looseNumber(s[P::pz]), (*looseNumber(s[P::z]) - 0.5) - 3.75 * 0.02, 1e-12);
    }
}

TEST(Syqxbx, CancelInTheCurveEndsItWithoutTheEdgeLine) {
    ParameterSet s;
    // The cancel falls on the type, the last question, so every number is already entered and
    // still nothing is logged.
    ScriptedDialogue ui{"3.75", "0.5", "0.02", "1000", "1000", "100", "0.02", "-0.03", "5000", kCancel};
    EXPECT_FALSE(runCommand(s, ui, syqxbx));
    EXPECT_EQ(ui.log(), "");
    EXPECT_EQ(s[P::pz], Loose{});
}

TEST(VerticalCurveGeometry, TheCircleTouchesTheFirstGradeAtTheStartOfTheCurve) {
    struct CurveCase {
        double i0, i, r2;
        CurveType type;
    };
    // Crests and sags with rising and falling first grades, so that a wrong sign in the centre
    // offset shows up.
    const CurveCase cases[] = {{0.02, -0.03, 5000, CurveType::Crest},
                               {-0.03, 0.02, 3000, CurveType::Sag},
                               {0.045, 0.01, 8000, CurveType::Crest},
                               {-0.01, 0.035, 2500, CurveType::Sag}};
    for (const auto& k : cases) {
        const VerticalCurve curve = verticalCurve(k.i0, k.i, k.r2);
        // The change point is at station 1000 and elevation 100, and the curve starts one tangent
        // length before it.
        const double s0 = 1000 - curve.tangent;
        const double startElevation = 100 - curve.tangent * std::sin((curve.firstAngle / 180) * kPi);
        auto z = [&](double station) {
            return verticalCurveElevation(curve, k.r2, 1000, 100, station, k.type);
        };
        EXPECT_NEAR(z(s0), startElevation, 1e-9) << k.i0 << " " << k.i;
        // The slope is measured across 0.02 m centred on the start. The point before the start is
        // usable because the circle continues there.
        EXPECT_NEAR((z(s0 + 0.01) - z(s0 - 0.01)) / 0.02, k.i0, 1e-6) << k.i0 << " " << k.i;
        // Radius times the turn in radians, worked out without the detour through degrees that
        // verticalCurve takes.
        EXPECT_NEAR(curve.arc, k.r2 * std::fabs(std::atan(k.i) - std::atan(k.i0)), 1e-9);
    }
}

} // namespace
} // namespace cheheng
