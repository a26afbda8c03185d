/*
 * Runs entry dialogues over the shared parameter set: a prompt stores its value there and the
 * check after it reads it back. Coincident points or a zero gradient loop back to the prompts,
 * while a zero curve radius ends the command. The curve dialogue finally copies the stored values
 * into one struct.
 */
#include "steps.h"

#include <string>

namespace cheheng {

void askStraight(Context& c, const std::array<std::string_view, 4>& prompts) {
    auto& s = c.params;
    for (;;) {
        promptValue(c, prompts[0], P::x0);
        promptValue(c, prompts[1], P::y0);
        promptValue(c, prompts[2], P::x1);
        promptValue(c, prompts[3], P::y1);
        // Exact comparison, and one differing coordinate is enough: (100, 200) and (100, 250)
        // pass.
        if (s[P::x0] != s[P::x1] || s[P::y0] != s[P::y1]) return;
        c.ui.appendLog(std::string(kCrLf) + std::string(kStraightPointsEqual));
    }
}

void promptGradient(Context& c, std::string_view prompt, NumberParam target) {
    for (;;) {
        promptValue(c, prompt, target);
        if (c.params[target] != 0) return;
        c.ui.message(kZeroGradient);
    }
}

void promptGradientText(Context& c, std::string_view prompt, LooseParam target) {
    for (;;) {
        promptNumberText(c, prompt, target);
        // An empty optional also compares unequal to 0.0, so rejecting non-numeric text is left to
        // promptNumberText.
        if (looseNumber(c.params[target]) != 0.0) return;
        c.ui.message(kZeroGradient);
    }
}

CurveEntry askCurve(Context& c, std::string_view turnPrompt, Caret caret) {
    auto& s = c.params;
    promptValue(c, "实测北px2？", P::px2);
    promptValue(c, "实测东py2？", P::py2);
    promptValue(c, "主圆曲线段开始点x0？", P::x0);
    promptValue(c, "主圆曲线段开始点y0？", P::y0);
    promptValue(c, "主圆曲线半径r？", P::r);
    if (s[P::r] == 0) refuse(c, kZeroMainCurveRadius);
    promptValue(c, "主圆曲线段开始点方位角g？", P::g);
    const int turn = promptChoice(c, turnPrompt, P::n, "输入有误,1顺,2逆,请重输!", caret);
    return {{s[P::px2], s[P::py2]}, {s[P::x0], s[P::y0]}, s[P::r], s[P::g], static_cast<Turn>(turn)};
}

} // namespace cheheng
