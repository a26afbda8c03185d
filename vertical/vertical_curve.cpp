#include "vertical_curve.h"

#include "core/prompts.h"
#include "edge_stake.h"
#include "geometry.h"

namespace cheheng {

void syqx(Context& c) {
    auto& s = c.params;
    promptValue(c, "计算桩号？", P::p);
    promptValue(c, "变坡点桩号？", P::m);
    promptValue(c, "变坡点高程？", P::h);
    promptValue(c, "第一坡度？", P::i0);
    promptValue(c, "第二坡度？", P::i);
    promptValue(c, "竖曲线半径？", P::r2);
    // Only 1 and 2 give an elevation: any other type is refused as the other
    // choices are, so no z of an earlier computation is ever logged as the result.
    const int type = promptChoice(c, "1凸,凹2？", P::k2, "输入有误,1凸,2凹,请重输!");
    const VerticalCurve curve = verticalCurve(s[P::i0], s[P::i], s[P::r2]);
    const double z =
        verticalCurveElevation(curve, s[P::r2], s[P::m], s[P::h], s[P::p], static_cast<CurveType>(type));
    requireFinite(c, {curve.tangent, curve.firstAngle, curve.arc, curve.centreOffset, z});
    c.ui.appendLog(resultLine("坡算切线=", curve.tangent));
    s[P::q] = curve.firstAngle;
    c.ui.appendLog(resultLine("坡算弧长=", curve.arc));
    s[P::d] = curve.centreOffset;
    s[P::z] = z;
    c.ui.appendLog(resultLine("z(竖圆曲线段中桩之高程)", z));
}

void syqxbx(Context& c) {
    askEdgeStake(c);
    syqx(c);
    logEdgeStake(c, "PZ(竖圆边桩)=", 1);
}

} // namespace cheheng
