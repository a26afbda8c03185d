#pragma once
#include "core/context.h"

namespace cheheng {

// 线元法积分: the element integrator as a step of its own, behind a hidden button.
// Reads x0, y0, g, q, r0, d, z, m, c and writes f (tangent azimuth at z plus m), then
// x, y (the point c along the offset line); nothing else, no prompt, no log. Inputs
// for which it has no result (z or d a text that is not a number, r0 = 0, a d that
// is not finite) end the command silently with nothing written.
void zszcx1(Context& c);

// 正算程序1: station and offset to coordinates on one element. Asks the point (p, c,
// m) and the element (o, h, x0, y0, g, r0, r, q), refusing a turn coefficient other
// than -1, 0 or 1 with a message box and asking it again. Before anything is
// computed, equal stations o and h withdraw the command (its log lines taken back)
// after a message box, and a zero radius r0 or r is refused with a message box and
// asked again, offering the 0. Writes
// d, z = |p - o|, f (the tangent azimuth), x, y and logs FWJ=, x=, y=.
void zscx1(Context& c);

// 反算程序1: coordinates to station and offset on one element. Asks the surveyed
// point (px2, py2), the element and the skew angle m last, with the checks of
// zscx1. Searches the foot; logs 测点桩号P= and the offset, writing d, z, c, c2, p,
// x, y (the foot) and f (the tangent azimuth at the foot plus m). A search that does
// not settle logs one line saying so, writes no result and ends the command.
void fscx1(Context& c);

// 缓曲坐标反算1: station, side and distance of a surveyed point against a
// transition curve. Asks px2, py2, x0, y0, o, ls, q, r, hy and the turning sense n
// (refused and asked again unless 1 or 2). ls = 0 or r = 0 is refused with a
// message box and asked again, offering the 0; o = hy then withdraws the command
// after a message box. Runs the line azimuth quietly for the bearing of the point,
// logs 测点桩号=, shows the side and unsigned distance in a message box, then logs
// them; writes x1, y1 (the surveyed point), l, c2, p and leaves q as entered.
void hhqxzbfs1(Context& c);

} // namespace cheheng
