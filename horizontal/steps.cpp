#include "steps.h"

#include <cmath>

#include "store/prompts.h"

namespace cheheng {

void refuse(Context& c, std::string_view message) {
    c.ui.message(message);
    c.ui.moveCaretToEnd();
    endCommand();
}

void requireFinite(Context& c, std::initializer_list<double> results) {
    for (double value : results)
        if (!std::isfinite(value)) refuse(c, "输入有误,计算结果超出数值范围,请重输!");
}

Turn promptTurn(Context& c) {
    return static_cast<Turn>(promptChoice(c, "1顺,2逆？", P::n, "输入有误,1顺,2逆,请重输!"));
}

} // namespace cheheng
