/*
 * Projects a surveyed point onto a straight from two azimuths that share the start point. Both
 * come from the same quiet command, which takes its end point from x1, y1 and leaves its answer in
 * q, so the parameters serve as arguments and result. The two azimuths then go to offsetFromLine,
 * whose distances become the station and offset.
 */
#include "straight_inverse.h"

#include "core/number_text.h"
#include "geometry.h"
#include "horizontal/azimuth.h"
#include "steps.h"

namespace cheheng {
namespace {

std::string_view sideText(SideOfLine side) {
    switch (side) {
    case SideOfLine::Left:
        return "左侧";
    case SideOfLine::Right:
        return "右侧";
    case SideOfLine::On:
        break;
    }
    return "本身";
}

// Runs the quiet line azimuth from the start to the surveyed point, with x1 and y1
// lent to the surveyed point and given back however the run ends.
double azimuthToSurveyedPoint(Context& c) {
    auto& s = c.params;
    // The destructor restores x1 and y1 during stack unwinding too, so the line's end point
    // survives a failed run.
    struct GiveBack {
        ParameterSet& s;
        double x1, y1;
        ~GiveBack() {
            s[P::x1] = x1;
            s[P::y1] = y1;
        }
    } giveBack{s, s[P::x1], s[P::y1]};
    s[P::x1] = s[P::px2];
    s[P::y1] = s[P::py2];
    zxfwjQuiet(c);
    return s[P::q];
}

} // namespace

void zxbxzbfs(Context& c) {
    auto& s = c.params;
    promptValue(c, "测点北px2？", P::px2);
    promptValue(c, "测点东py2？", P::py2);
    askStraight(c, {"线段开始点x0？", "线段开始点y0？", "线段另一点x1？", "线段另一点y1？"});
    promptValue(c, "线段开始点桩号？", P::o);
    zxfwjQuiet(c);
    // Copied now because the next run overwrites q.
    const double lineAzimuth = s[P::q];
    const double pointAzimuth = azimuthToSurveyedPoint(c);
    const LineOffset at =
        offsetFromLine({s[P::x0], s[P::y0]}, {s[P::px2], s[P::py2]}, lineAzimuth, pointAzimuth);
    // Checked before l, p and c are written; the sum is tested too, since finite terms can
    // overflow.
    requireFinite(c, {at.along, s[P::o] + at.along, at.offset});
    s[P::l] = at.along;
    // With o = 1000 and 25.5 along the line, p is 1025.5.
    s[P::p] = s[P::o] + at.along;
    c.ui.appendLog(resultLine("测点桩号=", s[P::p]), false);
    s[P::c] = at.offset;
    c.ui.appendLog(std::string(kCrLf) + "测点位于" + std::string(sideText(at.side)) + fixed3(at.offset) +
                   std::string(kCrLf));
}

} // namespace cheheng
