#pragma once
#include "core/context.h"

namespace cheheng {

// 缓和曲线: the centre-line point at station p of a transition curve of length ls
// from (x0, y0) at station o (curvature 0, tangent azimuth q) to radius r, turning
// by n. Asks "计算桩号？", "起点桩号？", "缓和曲线长ls？", "曲线半径？", "起点方位角？",
// "起点x？", "起点Y？" and "1顺,2逆？" (n, kept as typed, asked again until 1 or 2).
// A length or radius of 0 is refused with a message box naming it, and the entry
// or entries named are asked again, offering the 0, before anything is computed.
// Writes l = |p - o|, x, y (never q) and logs
// "x(缓和曲线中线之北坐标)=" and "y(缓和曲线中线之东坐标)=".
void hhqx(Context& c);

// 缓和曲线边线: runs hhqx (its prompts and result lines), then asks "宽？" (c) and
// the side "1左,2右？", writes the side point px, py on the normal to the curve and
// logs "x(缓边线)=", "y(缓边线)=" and a line break.
void hhqxbx(Context& c);

} // namespace cheheng
