#pragma once
#include "core/context.h"

namespace cheheng {

// 竖直线: centre-line elevation z on a constant grade.
// Asks p "计算桩号？", o "起点桩号？", i "纵坡坡度？(正数)", the direction k1
// "1上,2下？" (kept as typed; while it is not 1 or 2 as a number, logs
// "输入有误,1上,2下,请重输!" and asks again offering the refused entry) and
// h "起点高程？". Writes l = p - o and z, logs "z(直线段中桩之高程)=" with z.
void szx(Context& c);

// 竖直线边线: elevation pz of an edge stake on a constant grade.
// Asks c "竖宽？", e "向下距离？", f "横坡？", runs szx with its prompts and log
// line, then writes the grade angle to q (gradeAngle of i) and
// pz = (z - e * k) - c * f with the grade factor k, and logs "PZ(直边桩高程)="
// with pz and a final CR LF.
// Also a step of the straight slope staking, which places a station in p before
// it runs this and reads c, f and pz after it.
void szxbx(Context& c);

} // namespace cheheng
