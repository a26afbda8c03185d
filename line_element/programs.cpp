#include "programs.h"

#include <cmath>
#include <optional>
#include <string>

#include "core/number_text.h"
#include "core/prompts.h"
#include "element.h"
#include "horizontal/azimuth.h"
#include "transition.h"

namespace cheheng {
namespace {

bool finite(Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

Element elementOf(const ParameterSet& s, double rate) {
    return Element{{s[P::x0], s[P::y0]}, s[P::g], s[P::q], s[P::r0], rate};
}

// The start azimuth, the two radii and the turn coefficient, which both programs
// ask in this order. The turn coefficient is asked until it is exactly -1, 0 or 1;
// each refused value is offered again.
void promptBends(Context& c, std::string_view turnPrompt) {
    promptValue(c, "起点方位g", P::g);
    promptValue(c, "起点曲率r0", P::r0);
    promptValue(c, "止点曲率r", P::r);
    for (;;) {
        promptValue(c, turnPrompt, P::q);
        const double q = c.params[P::q];
        if (q == -1 || q == 0 || q == 1) return;
        c.ui.message("q值输入不在允许范围内！请重输。");
    }
}

// The curvature rate of the element o..h with radii r0 and r, which equal stations
// or a zero radius leave undefined. Equal stations withdraw the command: neither of
// the two is wrong by itself. A zero radius is asked again.
double checkedRate(Context& c) {
    const ParameterSet& s = c.params;
    if (s[P::o] == s[P::h])
        withdraw(
            c, "输入有误,起点桩号o与止点桩号h相等,线元长度为0,曲率变化率无法计算,请检查起点桩号和止点桩号!");
    const std::string straight = "直线请输入很大的半径,如1E10";
    for (;;) {
        if (s[P::r0] == 0)
            askAgain(c, "输入有误,起点曲率r0为0,半径不能为0,请重输!" + straight, {{"起点曲率r0", P::r0}});
        else if (s[P::r] == 0)
            askAgain(c, "输入有误,止点曲率r为0,半径不能为0,请重输!" + straight, {{"止点曲率r", P::r}});
        else
            break;
    }
    return curvatureRate(s[P::o], s[P::h], s[P::r0], s[P::r]);
}

} // namespace

void zszcx1(Context& c) {
    ParameterSet& s = c.params;
    const std::optional<double> z = looseNumber(s[P::z]);
    const std::optional<double> d = looseNumber(s[P::d]);
    if (!z || !d) endCommand();
    const OffsetPoint at = integrateElement(elementOf(s, *d), *z, s[P::m], s[P::c]);
    if (!std::isfinite(at.direction) || !finite(at.point)) endCommand();
    s[P::f] = at.direction;
    s[P::x] = at.point.x;
    s[P::y] = at.point.y;
}

void zscx1(Context& c) {
    ParameterSet& s = c.params;
    promptValue(c, "待求点桩号p", P::p);
    promptValue(c, "宽c(-z  +y)", P::c);
    promptValue(c, "斜交角(左夹或右转)m", P::m);
    promptValue(c, "起点桩号o", P::o);
    promptValue(c, "止点桩号h", P::h);
    promptValue(c, "起点坐标x", P::x0);
    promptValue(c, "起点坐标y", P::y0);
    promptBends(c, "转向系数q(-1左，直0，1右)");
    const double d = checkedRate(c);
    // The point always lies ahead of the start point, whichever way the stations run.
    const double z = std::abs(s[P::p] - s[P::o]);
    const OffsetPoint at = integrateElement(elementOf(s, d), z, s[P::m], s[P::c]);
    // The integrator gives the offset line's direction; less m it is the tangent.
    const double tangent = at.direction - s[P::m];
    requireFinite(c, {d, tangent, at.point.x, at.point.y});
    s[P::d] = d;
    s[P::z] = z;
    s[P::f] = tangent;
    s[P::x] = at.point.x;
    s[P::y] = at.point.y;
    c.ui.appendLog(resultLine("FWJ=", tangent) + resultLine("x=", at.point.x) + resultLine("y=", at.point.y) +
                   std::string(kCrLf));
}

void fscx1(Context& c) {
    ParameterSet& s = c.params;
    promptValue(c, "测点x", P::px2);
    promptValue(c, "测点y", P::py2);
    promptValue(c, "起点坐标x", P::x0);
    promptValue(c, "起点坐标y", P::y0);
    promptValue(c, "起点桩号o", P::o);
    promptValue(c, "止点桩号h", P::h);
    promptBends(c, "转向系数q(左-1,直0,右1)");
    promptValue(c, "右斜交角(左夹或右转)m", P::m);
    const double d = checkedRate(c);
    const FootSearch found = searchFoot(elementOf(s, d), s[P::m], {s[P::px2], s[P::py2]});
    if (!found.converged) {
        c.ui.appendLog(std::string(kCrLf) + "反算未收敛,测点离线元过远或数据有误");
        endCommand();
    }
    const double station = s[P::o] < s[P::h] ? s[P::o] + found.z : s[P::o] - found.z;
    s[P::d] = d;
    s[P::z] = found.z;
    s[P::c] = found.offset;
    s[P::c2] = found.offset;
    s[P::p] = station;
    s[P::x] = found.foot.point.x;
    s[P::y] = found.foot.point.y;
    s[P::f] = found.foot.direction;
    c.ui.appendLog(resultLine("测点桩号P=", station) +
                   resultLine("测点离主圆曲线距离(-左+右)=", found.offset) + std::string(kCrLf));
}

void hhqxzbfs1(Context& c) {
    ParameterSet& s = c.params;
    promptValue(c, "实测北px2？", P::px2);
    promptValue(c, "实测东py2？", P::py2);
    promptValue(c, "缓和段x0？", P::x0);
    promptValue(c, "缓和段y0？", P::y0);
    promptValue(c, "缓和段o？", P::o);
    promptValue(c, "缓和段ls？", P::ls);
    promptValue(c, "始点q？", P::q);
    promptValue(c, "终点r？", P::r);
    promptValue(c, "缓圆点桩号hy？", P::hy);
    const int n = promptChoice(c, "1顺,2逆？", P::n, "输入有误,1顺,2逆,请重输!");
    for (;;) {
        if (s[P::ls] == 0)
            askAgain(c, "输入有误,缓和段ls为0,缓和曲线长不能为0,请重输!", {{"缓和段ls？", P::ls}});
        else if (s[P::r] == 0)
            askAgain(c, "输入有误,终点r为0,半径不能为0,请重输!", {{"终点r？", P::r}});
        else
            break;
    }
    // Neither station is wrong by itself: the command is withdrawn.
    if (s[P::o] == s[P::hy])
        withdraw(c, "输入有误,缓和段o与缓圆点桩号hy相等,无法判断桩号增减方向,请检查缓和段o和缓圆点桩号hy!");

    // q is borrowed by the line azimuth for the bearing of the surveyed point from
    // the start point and given back its entered value at once.
    const double q0 = s[P::q];
    s[P::x1] = s[P::px2];
    s[P::y1] = s[P::py2];
    zxfwjQuiet(c);
    const double bearing = s[P::q];
    s[P::q] = q0;

    const Transition t{{s[P::x0], s[P::y0]},
                       s[P::o],
                       s[P::ls],
                       q0,
                       s[P::r],
                       s[P::hy],
                       n == 1 ? Turn::Clockwise : Turn::Anticlockwise};
    const TransitionFoot foot = transitionFoot(t, {s[P::px2], s[P::py2]}, bearing);
    requireFinite(c, {foot.along, foot.offset, foot.station});
    s[P::l] = foot.along;
    s[P::c2] = foot.offset;
    s[P::p] = foot.station;

    // The side as seen looking towards rising stations, whichever way they run here.
    const bool rising = s[P::o] < s[P::hy];
    const char* side = foot.offset == 0 ? "本身" : (foot.offset > 0) == rising ? "左侧" : "右侧";
    const std::string label = std::string("位于缓中线之") + side;
    c.ui.appendLog(resultLine("测点桩号=", foot.station));
    c.ui.message(label + " " + plainNumber(std::abs(foot.offset)));
    c.ui.appendLog(resultLine(label, foot.offset) + std::string(kCrLf));
}

} // namespace cheheng
