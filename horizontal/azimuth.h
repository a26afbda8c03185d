#pragma once
#include <string_view>

#include "core/context.h"

namespace cheheng {

inline constexpr std::string_view kPointsEqual = "输入有误,x0,y0,x1,y1相等,请重输!";
inline constexpr std::string_view kQuietPointsEqual =
    "输入有误,测点与起点重合,无法计算方位角,请检查测点和起点的坐标!";

// 直线方位角: the azimuth q of the line from (x0, y0) to (x1, y1).
// Unless c.quietAzimuth is set, asks "起点x0？", "起点y0？", "线段另一点x1？",
// "线段另一点y1？" and logs CR LF "方位角q=" with q to six decimals; in every case
// the caret then moves to the end of the log.
// Two coincident points have no direction:
//   - prompted: the message box "输入有误,x0,y0,x1,y1相等,请重输!", then the four
//     prompts again, each offering the value just entered, until the points differ;
//   - quiet, where the callers lend it a start point and a surveyed point: only all
//     four values equal is refused, withdrawing the command and every command that
//     ran it (withdraw) after the message box "输入有误,测点与起点重合,…". Two
//     coincident points with different northing and easting pass and leave q as
//     it was, which the inverse computations rely on.
void zxfwj(Context& c);

// Runs zxfwj quietly: quietAzimuth is set during the run and clear afterwards,
// also when the run ends the command.
void zxfwjQuiet(Context& c);

} // namespace cheheng
