/*
 * Computes the centre-line elevation from prompted values, and the edge elevation by running that
 * same command between the edge questions and the edge result. The steps pass their values through
 * c.params, so their order matters.
 */
#include "grade_line.h"

#include "core/prompts.h"
#include "edge_stake.h"
#include "geometry.h"

namespace cheheng {

void szx(Context& c) {
    auto& s = c.params;
    promptValue(c, "计算桩号？", P::p);
    promptValue(c, "起点桩号？", P::o);
    promptValue(c, "纵坡坡度？(正数)", P::i);
    const int direction = promptChoice(c, "1上,2下？", P::k1, "输入有误,1上,2下,请重输!");
    promptValue(c, "起点高程？", P::h);
    // Negative behind the start: 50 - 100 = -50.
    const double along = s[P::p] - s[P::o];
    const double z = gradeLineElevation(s[P::h], along, s[P::i], static_cast<GradeDirection>(direction));
    requireFinite(c, {along, z});
    s[P::l] = along;
    s[P::z] = z;
    c.ui.appendLog(resultLine("z(直线段中桩之高程)=", z));
}

void szxbx(Context& c) {
    askEdgeStake(c);
    szx(c);
    c.params[P::q] = gradeAngle(c.params[P::i]);
    logEdgeStake(c, "PZ(直边桩高程)=", gradeFactor(c.params[P::q]));
}

} // namespace cheheng
