#pragma once
#include "core/context.h"

namespace cheheng {

// 直线: the centre-line point at station p of the straight that starts at (x0, y0)
// at station o. Asks "计算桩号？" (p) and "起点桩号？" (o), then runs the line
// azimuth zxfwj with its prompts and log line for q; writes l = p - o, x, y and logs
// "x(水平直线段中线北坐标)=" and "y(水平直线段中线东坐标)=".
void zx(Context& c);

// 直线边线: asks "宽？" (c) and the side "1左,2右？", runs zx, then writes the side
// point px, py at c metres from (x, y) at right angles to the straight and logs
// "x(直边线)=", "y(直边线)=" and a line break.
void zxbx(Context& c);

} // namespace cheheng
