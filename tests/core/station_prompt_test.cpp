/*
 * Checks that prompts for a station also take K-notation, such as K1+234.5, and store it in
 * metres. asksStation decides from the prompt text, and promptValue then accepts either K-notation
 * or a plain number. A miswritten station gets a message of its own, other faults get the general
 * number messages, and prompts for other values refuse K-notation.
 */
#include <gtest/gtest.h>

#include "core/number_text.h"
#include "core/prompts.h"
#include "core/station_text.h"
#include "support/scripted_dialogue.h"

namespace cheheng {
namespace {

using test::Prompts;
using test::ScriptedDialogue;

// In these rows the word 桩号 divides the two lists. A reworded prompt that loses it would no longer
// take K-notation.
TEST(StationPrompt, TheStationPromptsAreThoseThatSayStation) {
    for (const char* prompt : {"计算桩号？", "起点桩号？", "变坡点桩号？", "待求点桩号p", "止点桩号h",
                               "缓圆点桩号hy？", "线段开始点桩号o？"})
        EXPECT_TRUE(asksStation(prompt)) << prompt;
    for (const char* prompt : {"起点x0？", "曲线半径？", "缓和段o？", "起点方位角？", "宽？"})
        EXPECT_FALSE(asksStation(prompt)) << prompt;
}

// The number after K counts thousands of metres and the signed rest is added: K1+234.5 is 1 × 1000
// + 234.5, and k0-050 is 0 - 50. Letters before the K, as in ZK50+200, do not change the value.
TEST(StationPrompt, TakesKNotationAndStoresMetresOfferingThePlainNumber) {
    const std::pair<const char*, double> cases[] = {
        {"K1+234.5", 1234.5},
        {"k0-050", -50},
        {"ZK50+200", 50200},
        {" \xEF\xBC\xAB\xEF\xBC\x91\xEF\xBC\x8B\xEF\xBC\x90\xEF\xBC\x93\xEF\xBC\x94 ", 1034}, // Ｋ１＋０３４
        {"1234.5", 1234.5},
    };
    for (const auto& [entry, metres] : cases) {
        // A new set for each row makes the first offer 12.5 again, whatever the row before it
        // stored.
        ParameterSet s;
        s[P::p] = 12.5;
        ScriptedDialogue ui{entry};
        Context c{s, ui, {}};
        promptValue(c, "计算桩号？", P::p);
        EXPECT_EQ(s[P::p], metres) << entry;
        EXPECT_EQ(ui.messages(), std::vector<std::string>{}) << entry;
        // Asked again, the prompt offers the value as a plain number.
        ui.add("1");
        // The answer "1" just lets this second prompt end; what matters is the text it offers,
        // "1234.5" and not "K1+234.5".
        promptValue(c, "计算桩号？", P::p);
        EXPECT_EQ(ui.prompts(), (Prompts{{"计算桩号？", "12.5"}, {"计算桩号？", plainNumber(metres)}}));
    }
}

// The first three entries look like stations and get a message for their own fault: two digits of
// metres, a sign before the kilometres, and a section number. The next three get the general
// messages. The seventh has three digits after the plus and is stored as 1034.5.
TEST(StationPrompt, RefusesAMiswrittenStationSayingWhyAndOtherTextsAsBefore) {
    ParameterSet s;
    s[P::o] = 7;
    ScriptedDialogue ui{"K1+34.5", "-3+034.54", "K1+040#2", "abc", "1e999", "1,234.5", "K1+034.5"};
    Context c{s, ui, {}};
    promptValue(c, "起点桩号？", P::o);
    EXPECT_EQ(ui.prompts(), (Prompts{{"起点桩号？", "7"},
                                     {"起点桩号？", "K1+34.5"},
                                     {"起点桩号？", "-3+034.54"},
                                     {"起点桩号？", "K1+040#2"},
                                     {"起点桩号？", "abc"},
                                     {"起点桩号？", "1e999"},
                                     {"起点桩号？", "1,234.5"}}));
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{
                                 "桩号格式有误：“+”后应为三位米数，如 K1+034.500",
                                 "桩号格式有误：正负号不能写在公里数前，含义不明；负桩号写作 K0-050.000（即 "
                                 "-50 m），或以米计，如 -50",
                                 "桩号格式有误：此处桩号不分段，请去掉“#”及段号",
                                 std::string(kNotANumber),
                                 std::string(kNumberOutOfRange),
                                 std::string(kDigitGroups),
                             }));
    EXPECT_EQ(s[P::o], 1034.5);
    EXPECT_EQ(ui.log(), "");
}

// Both prompts refuse the K entry as no number and ask again. The answer is then stored as the
// number 1 by promptValue and as the text "2" by promptNumberText.
TEST(StationPrompt, OtherPromptsStillRefuseKNotation) {
    ParameterSet s;
    ScriptedDialogue ui{"K1+234.5", "1", "K1+234.5", "2"};
    Context c{s, ui, {}};
    promptValue(c, "起点x0？", P::x0);
    EXPECT_EQ(s[P::x0], 1.0);
    // A coordinate prompt that names a station keeps its entry as typed: no K-notation.
    promptNumberText(c, "待放桩号中线北X0？", P::x);
    EXPECT_EQ(s[P::x], Loose{std::string("2")});
    EXPECT_EQ(ui.messages(), std::vector<std::string>(2, std::string(kNotANumber)));
    EXPECT_EQ(ui.promptTexts(),
              (std::vector<std::string>{"起点x0？", "起点x0？", "待放桩号中线北X0？", "待放桩号中线北X0？"}));
}

} // namespace
} // namespace cheheng
