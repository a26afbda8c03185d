#pragma once
#include "core/context.h"

namespace cheheng {

// Both ask px2 "实测北px2？", py2 "实测东py2？", the curve start x0
// "主圆曲线段开始点x0？", y0 "主圆曲线段开始点y0？", r "主圆曲线半径r？" (0 ends the
// command with a message box), g "主圆曲线段开始点方位角g？" and the sense n (1
// clockwise, 2 anticlockwise, kept as typed; other entries are refused in the log
// with "输入有误,1顺,2逆,请重输!" and asked again offering the refused entry). The
// station is the arc length from the curve start, which counts as 0, to the radius
// through the point; a point before the start gets an angle just under 360.

// 圆曲线坐标反算. The sense is asked "1顺,2逆n？", refusals leave the caret. A
// surveyed point at the centre (within a micrometre) ends the command with the message box
// "测点位于圆心,无法反算!" before anything is logged. Otherwise the centre goes
// into x0, y0 and the point into x1, y1 for the quiet line azimuth, q keeps the
// centre-to-point azimuth, x0 and y0 get the curve start back. Writes p and c and
// logs "测点桩号P=" with p without moving the caret, then
// "测点离主圆曲线距离(+外-内)=" with c (+ outside, - inside) and a final CR LF.
void yqxzbfs(Context& c);

// 圆曲线边坡放样. The sense is asked "1顺,2逆？", refusals move the caret. The
// centre goes into x0, y0, which keep it, and the point into x1, y1; then the line
// azimuth runs with its prompts and log line, offering them (what is confirmed
// there is used). Writes l and d and logs "测点桩号P=" with l without moving the
// caret, then "测点离主圆曲线距离=" with d and a final CR LF.
void yqxbpfy(Context& c);

} // namespace cheheng
