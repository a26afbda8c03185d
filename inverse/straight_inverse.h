#pragma once
#include "core/context.h"

namespace cheheng {

// 直线边线坐标反算: station, side and distance of a surveyed point against a
// straight. Asks px2 "测点北px2？", py2 "测点东py2？", the line x0
// "线段开始点x0？", y0 "线段开始点y0？", x1 "线段另一点x1？", y1 "线段另一点y1？"
// (two coincident points are refused in the log and the four asked again) and o
// "线段开始点桩号？". Runs the line azimuth quietly twice: for the line, then from
// the start to the surveyed point with x1, y1 lent to it and given back (also
// when that run ends the command); q keeps the point's azimuth. Writes l, p = o + l
// and c; logs "测点桩号=" with p without moving the caret, then "测点位于", the side
// ("左侧", "右侧" or "本身") and c, and a final CR LF.
// A surveyed point on the start point leaves the line's azimuth in q: "本身", the
// start station. One whose four values are all equal is refused by the quiet line
// azimuth, which withdraws the command (its log lines taken back).
void zxbxzbfs(Context& c);

} // namespace cheheng
