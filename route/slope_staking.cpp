/*
 * Works out where a side slope meets the ground from one rod reading, and words the move the
 * surveyor has to make. The rod is dropped onto the centre line to get a distance and a signed
 * offset; the side's width and slope ratios then fix the hinge. The hinge's height above or below
 * the reading picks fill or cut, and the ratio turns that height into the catch offset. Input or a
 * station that cannot be answered leaves by OutOfRoute, so a returned SlopeStake is filled in
 * full.
 */
#include "slope_staking.h"

#include <cmath>

#include "core/number_text.h"

namespace cheheng::route {
namespace {

std::string metres(double v) {
    return formatFixed(v, 3) + " m";
}

} // namespace

SlopeStake slopeStake(const Route& route, Point rod, double measured, double tolerance) {
    if (!std::isfinite(rod.x) || !std::isfinite(rod.y)) throw OutOfRoute("测点坐标不是数");
    if (!std::isfinite(measured)) throw OutOfRoute("测点高程不是数");
    // Written as a negated condition so that NaN is refused together with negative and infinite
    // tolerances.
    if (!(std::isfinite(tolerance) && tolerance >= 0)) throw OutOfRoute("限差须为不小于 0 的数");

    const Location where = route.locate(rod);
    if (where.feet.empty()) {
        if (!where.outside) throw OutOfRoute("测点不在线路附近");
        const OutsideRoute& o = *where.outside;
        throw OutOfRoute(std::string("测点的垂足在线路") + (o.beforeStart ? "起点 " : "终点 ") +
                         route.format(o.distance) + (o.beforeStart ? " 之前 " : " 之后 ") + metres(o.beyond) +
                         "（偏距 " + metres(o.offset) + "），不在线路上");
    }
    const Located& foot = where.feet.front();
    SlopeStake s;
    s.rod = rod;
    s.measured = measured;
    s.distance = foot.foot.distance;
    s.station = foot.station;
    s.offset = foot.foot.offset;
    s.side = s.offset < 0 ? Side::Left : Side::Right;
    const std::string here = "桩号 " + route.format(s.distance);

    const Profile* profile = route.profile();
    if (!profile) throw OutOfRoute("线路没有纵断面，求不出边坡的高程");
    if (!profile->covers(s.distance)) throw OutOfRoute(here + " 在纵断面范围之外，求不出边坡的高程");
    // The hinge: the formation's edge, widened and superelevated where the route has
    // a template, else the cross-section row's width.
    SideSection side;
    if (const Superelevation* se = route.superelevation()) {
        const FormationSection f = *route.formationAt(s.distance);
        const FormationSide& t = s.side == Side::Left ? se->formation().left : se->formation().right;
        // Break offsets are signed, while side.width is a magnitude for both sides; the sign comes
        // back through outward.
        side.width = std::abs((s.side == Side::Left ? f.left : f.right).back().offset);
        side.fill = t.fill;
        side.cut = t.cut;
    } else {
        const CrossSection* sections = route.sections();
        if (!sections) throw OutOfRoute("线路没有横断面，没有路基宽度和边坡坡率");
        const std::optional<SectionAt> section = sections->at(s.distance);
        if (!section) throw OutOfRoute(here + " 在横断面表第一行之前，没有路基宽度和边坡坡率");
        side = s.side == Side::Left ? section->left : section->right;
    }
    const double outward = s.side == Side::Left ? -1 : 1;
    const char* sideName = s.side == Side::Left ? "左" : "右";

    s.hingeOffset = outward * side.width;
    s.hinge = route.plan().at(s.distance, s.hingeOffset).point;
    s.hingeElevation = *route.designElevation(s.distance, s.hingeOffset);
    s.fillCut = s.hingeElevation - measured;
    s.kind = s.fillCut >= 0 ? SlopeKind::Fill : SlopeKind::Cut;
    const std::optional<double>& ratio = s.kind == SlopeKind::Fill ? side.fill : side.cut;
    // A missing ratio matters only when there is a height to run out. With the rod exactly at
    // hinge level the catch point is the hinge itself, and a ratio of 0 serves.
    if (!ratio && s.fillCut != 0)
        throw OutOfRoute(here + " 的横断面没有" + sideName + (s.kind == SlopeKind::Fill ? "填方" : "挖方") +
                         "坡率（测点比路基边缘" + (s.kind == SlopeKind::Fill ? "低 " : "高 ") +
                         metres(std::abs(s.fillCut)) + "）");
    s.ratio = ratio.value_or(0);

    // With a width of 7.5, a hinge at 102, a reading of 100 and a ratio of 1.5, fillCut is 2 and
    // beyond is 3, so the catch offset is 10.5 and a rod at 9 has to move 1.5 outward.
    const double beyond = s.ratio * std::abs(s.fillCut);
    s.catchOffset = outward * (side.width + beyond);
    s.catchPoint = route.plan().at(s.distance, s.catchOffset).point;
    const double across = std::abs(s.offset);
    s.move = side.width + beyond - across;
    if (across <= side.width) {
        s.designAtRod = *route.designElevation(s.distance, s.offset);
    } else {
        // The ratio is run per unit of height, so dividing gives height: in the same example (9 −
        // 7.5) / 1.5 = 1, a design elevation of 101. A ratio of 0 would divide by zero, so the
        // surface then stays at hinge level.
        const double drop = s.ratio > 0 ? (across - side.width) / s.ratio : 0;
        s.designAtRod = s.hingeElevation + (s.kind == SlopeKind::Fill ? -drop : drop);
    }

    const std::string target = s.kind == SlopeKind::Fill ? "坡脚" : "坡口";
    s.withinTolerance = std::abs(s.move) <= tolerance;
    if (s.withinTolerance)
        s.message = "已到" + target + "：离" + target + " " + metres(std::abs(s.move)) + "，在限差 " +
                    metres(tolerance) + " 之内";
    else if (s.move > 0)
        s.message = "未到" + target + "：向外移 " + metres(s.move) + " 再测";
    else
        s.message = "已过" + target + "：向内移 " + metres(-s.move) + " 再测";
    return s;
}

} // namespace cheheng::route
