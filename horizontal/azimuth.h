#pragma once
#include "core/context.h"

namespace cheheng {

// 直线方位角: the azimuth q of the line from (x0, y0) to (x1, y1).
// Unless c.quietAzimuth is set, asks "起点x0？", "起点y0？", "线段另一点x1？",
// "线段另一点y1？" and logs CR LF "方位角q=" with q to six decimals; in every case
// the caret then moves to the end of the log.
// Rejection, which ends the command and every command that ran it (CommandEnded),
// after the message box "输入有误,x0,y0,x1,y1相等,请重输!" and a caret move:
//   - prompted: all four values equal, or the two points coincide;
//   - quiet: all four values equal only. Two coincident points with different
//     northing and easting pass and leave q as it was, which the inverse
//     computations rely on.
void zxfwj(Context& c);

// Runs zxfwj quietly: quietAzimuth is set during the run and clear afterwards,
// also when the run ends the command.
void zxfwjQuiet(Context& c);

} // namespace cheheng
