#pragma once
#include "core/context.h"

namespace cheheng {

// 圆曲线: the centre-line point at station p of a circular curve from (x0, y0) at
// station o with start tangent azimuth q, radius r and turning sense n. Asks
// "计算桩号？", "起点桩号？", "曲线半径？", "起点方位角？五位小数以上!", "起点x？",
// "起点Y？" and "1顺,2逆？" (n, kept as typed, asked again until 1 or 2). A radius
// of 0 is refused with the message box "输入有误,曲线半径不能为0,请重输!" and
// "曲线半径？" asked again, offering it, before anything is computed. Writes
// l = p - o, the chord d, x, y (never q) and logs "x(水平圆曲线中线北坐标)=" and
// "y(水平圆曲线中线东坐标)=".
void yqx(Context& c);

// 圆曲线边线: asks "宽？" (c) and the side "1左,2右？", runs yqx, then writes the
// working angle g and the side point px, py on the normal to the curve and logs
// "x(圆边线)=", "y(圆边线)=" and a line break.
void yqxbx(Context& c);

} // namespace cheheng
