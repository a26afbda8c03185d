#pragma once
#include "core/context.h"

namespace cheheng {

// 直线边坡放样1: first estimate of the catch point of a side slope on a straight.
// Asks, kept as typed but refused unless they read as numbers, x
// "待放桩号中线北X0？", y "待放桩号中线东Y0？" (the centre-line point), px
// "待放桩号边线北X1？", py "待放桩号边线东Y1？" (the edge point), pz
// "待放桩号边线高H1？"; then pz2 "测点高G？", c "宽C？" and the gradient f2
// "放坡坡度？" (0 refused with a message box and asked again). Coincident centre
// and edge points log "输入有误,x,y,px,py相等,请重输!" and all eight are asked
// again. A gradient against the sign of G - H1 logs three lines without moving the
// caret and is reversed, and f2 keeps it reversed, so the catch point lies beyond
// the edge. Writes d = (G - H1) / f2, q (centre to edge, atan * 180 / pi), px3, py3
// at c + d from the centre point; logs "也可到此开始放坡X=" without moving the caret,
// then "也可到此开始放坡Y=" and a final CR LF.
void zxbpfy1(Context& c);

// 直线边坡放样2: fill or cut at a surveyed ground point beside a straight and the
// horizontal move towards the catch point. Asks px2 "实测北px2？", py2
// "实测东py2？", pz2 "实测高pz2？", the straight x0 "线段开始点北x0？", y0
// "线段开始点东y0？", x1 "线段另一点北x1？", y1 "线段另一点东y1？" (coincident points
// are refused in the log and the four asked again), o "线段开始点桩号o？" and the
// side-slope gradient n "放坡坡度n？" (kept as typed, refused unless it reads as a
// number other than 0). Writes q, d, m and p = m + o, logs "测点桩号P=" without
// moving the caret, then runs the grade-line edge elevation (szxbx, with its eight
// prompts and two log lines) for the edge elevation pz, the width c and the cross
// slope f. Logs the fill "此测点可填高(+号)=" or the cut "此测点挖深(-号)=" without
// moving the caret, writes l = -t / n and logs "往外(+号)=" (outwards) or
// "往内(-号)=" (inwards, with a final CR LF).
void zxbpfy2(Context& c);

} // namespace cheheng
