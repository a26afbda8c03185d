#pragma once
#include "core/context.h"

namespace cheheng {

// 竖圆曲线: tangent length, arc length and centre-line elevation z on a vertical
// curve. Asks p "计算桩号？", m "变坡点桩号？", h "变坡点高程？", i0 "第一坡度？",
// i "第二坡度？", r2 "竖曲线半径？" and the type k2 "1凸,凹2？" (kept as typed;
// while it is not 1 or 2 as a number, logs "输入有误,1凸,2凹,请重输!" and asks
// again offering the refused entry). Logs "坡算切线=" with T, writes alpha1 to q,
// logs "坡算弧长=" with L, writes d and z and logs "z(竖圆曲线段中桩之高程)" (no
// equals sign) with z.
void syqx(Context& c);

// 竖圆曲线边线: elevation pz of an edge stake on a vertical curve.
// Asks c "竖宽？", e "向下距离？", f "横坡？", runs syqx with its prompts and log
// lines, then writes pz = (z - e) - c * f and logs "PZ(竖圆边桩)=" with pz and a
// final CR LF.
void syqxbx(Context& c);

} // namespace cheheng
