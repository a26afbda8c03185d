#include <gtest/gtest.h>

#include "core/prompts.h"
#include "core/run.h"
#include "horizontal/straight.h"
#include "support/scripted_dialogue.h"

namespace cheheng {
namespace {

using test::Prompts;
using test::ScriptedDialogue;

// 直线 asked its stations in K-notation: the same prompts, offers and log as with the
// stations typed in metres. From K1+200 to K1+234.5 along 45° is 34.5 m, 24.395 m north
// and east (34.5 / √2 = 24.3952).
TEST(StationEntry, StraightTakesItsStationsInKNotation) {
    const Prompts prompts{{"计算桩号？", "0"}, {"起点桩号？", "0"},     {"起点x0？", "0"},
                          {"起点y0？", "0"},   {"线段另一点x1？", "0"}, {"线段另一点y1？", "0"}};
    const std::string log = "\r\n方位角q=45.000000"
                            "\r\nx(水平直线段中线北坐标)=24.395"
                            "\r\ny(水平直线段中线东坐标)=24.395";
    for (const auto& [station, start] : {std::pair{"K1+234.5", "K1+200"}, std::pair{"1234.5", "1200"}}) {
        SCOPED_TRACE(station);
        ParameterSet s;
        ScriptedDialogue ui{station, start, "0", "0", "100", "100"};
        EXPECT_TRUE(runCommand(s, ui, zx));
        EXPECT_EQ(ui.prompts(), prompts);
        EXPECT_EQ(ui.messages(), std::vector<std::string>{});
        EXPECT_EQ(ui.log(), log);
        EXPECT_EQ(s[P::p], 1234.5);
        EXPECT_EQ(s[P::o], 1200.0);
        EXPECT_EQ(s[P::l], Loose{34.5});
    }
}

// In the same command a prompt that asks no station refuses K-notation as before.
TEST(StationEntry, StraightRefusesKNotationForACoordinate) {
    ParameterSet s;
    ScriptedDialogue ui{"K1+234.5", "K1+200", "K0+100", "0", "0", "100", "100"};
    EXPECT_TRUE(runCommand(s, ui, zx));
    EXPECT_EQ(ui.promptTexts(), (std::vector<std::string>{"计算桩号？", "起点桩号？", "起点x0？", "起点x0？",
                                                          "起点y0？", "线段另一点x1？", "线段另一点y1？"}));
    EXPECT_EQ(ui.prompts()[3].offered, "K0+100");
    EXPECT_EQ(ui.messages(), std::vector<std::string>{std::string(kNotANumber)});
    EXPECT_EQ(s[P::x0], 0.0);
}

} // namespace
} // namespace cheheng
