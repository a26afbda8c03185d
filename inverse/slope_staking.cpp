/*
 * Computes where a side slope meets the surveyed height, and how far a surveyed point lies above
 * or below the design slope. The first command works from a centre and an edge point of one
 * station. The second projects the point onto a straight, lets the grade-line command fill in the
 * road data for that station, and then compares elevations. Parameters carry the data between
 * these steps, so their order matters.
 */
#include "slope_staking.h"

#include "geometry.h"
#include "steps.h"
#include "vertical/grade_line.h"

namespace cheheng {
namespace {

// The number that a loose entry, already accepted as a number, stands for.
double numberOf(const Loose& value) {
    return looseNumber(value).value_or(0);
}

// Azimuth of the staking commands: the line azimuth's rule applied inline.
constexpr DegreeOrder kStakingOrder = DegreeOrder::TimesOneEightyFirst;

} // namespace

void zxbpfy1(Context& c) {
    auto& s = c.params;
    Point centre, edge;
    // Coinciding points have no azimuth, so everything is asked again until they differ; this is
    // also what allows the result of lineAzimuth to be dereferenced below.
    for (;;) {
        promptNumberText(c, "待放桩号中线北X0？", P::x);
        promptNumberText(c, "待放桩号中线东Y0？", P::y);
        promptNumberText(c, "待放桩号边线北X1？", P::px);
        promptNumberText(c, "待放桩号边线东Y1？", P::py);
        promptNumberText(c, "待放桩号边线高H1？", P::pz);
        promptValue(c, "测点高G？", P::pz2);
        promptValue(c, "宽C？", P::c);
        promptGradient(c, "放坡坡度？", P::f2);
        centre = {numberOf(s[P::x]), numberOf(s[P::y])};
        edge = {numberOf(s[P::px]), numberOf(s[P::py])};
        if (centre.x != edge.x || centre.y != edge.y) break;
        c.ui.appendLog(std::string(kCrLf) + "输入有误,x,y,px,py相等,请重输!");
    }
    const double rise = s[P::pz2] - numberOf(s[P::pz]);
    // A negative quotient means that the slope runs away from the measured height. With a rise of
    // -2 and a slope of 0.5 it is -4; the slope is stored as -0.5 and the distance becomes 4.
    if (rise / s[P::f2] < 0) {
        for (const char* line :
             {"测出的高程与放坡相反", "检查放坡坡度,或重选一点试试", "以下坡度已相应反过来计算坐标"})
            c.ui.appendLog(std::string(kCrLf) + line, false);
        s[P::f2] = -s[P::f2];
    }
    const double d = rise / s[P::f2];
    const double q = *lineAzimuth(centre, edge, kStakingOrder);
    const Point catchAt = catchPoint(centre, q, s[P::c], d);
    // Checked before d, q and the catch point are written.
    requireFinite(c, {d, catchAt.x, catchAt.y});
    s[P::d] = d;
    s[P::q] = q;
    s[P::px3] = catchAt.x;
    s[P::py3] = catchAt.y;
    c.ui.appendLog(resultLine("也可到此开始放坡X=", catchAt.x), false);
    c.ui.appendLog(resultLine("也可到此开始放坡Y=", catchAt.y) + std::string(kCrLf));
}

void zxbpfy2(Context& c) {
    auto& s = c.params;
    promptValue(c, "实测北px2？", P::px2);
    promptValue(c, "实测东py2？", P::py2);
    promptValue(c, "实测高pz2？", P::pz2);
    askStraight(c, {"线段开始点北x0？", "线段开始点东y0？", "线段另一点北x1？", "线段另一点东y1？"});
    promptValue(c, "线段开始点桩号o？", P::o);
    // Here n holds the slope as text, while promptTurn uses the same parameter for the turning
    // sense.
    promptGradientText(c, "放坡坡度n？", P::n);
    const Point start{s[P::x0], s[P::y0]}, surveyed{s[P::px2], s[P::py2]};
    // Dereferencing requires the two points of the straight to differ.
    const double q = *lineAzimuth(start, {s[P::x1], s[P::y1]}, kStakingOrder);
    // A point on the start point has no direction; any angle serves, its distance being 0.
    const double pointAzimuth = lineAzimuth(start, surveyed, kStakingOrder).value_or(q);
    const FootOnStraight foot = footOnStraight(start, surveyed, q, pointAzimuth);
    requireFinite(c, {q, foot.distance, foot.along, foot.across, foot.along + s[P::o]});
    s[P::q] = q;
    s[P::d] = foot.distance;
    s[P::m] = foot.along;
    s[P::p] = foot.along + s[P::o];
    c.ui.appendLog(resultLine("测点桩号P=", s[P::p]), false);

    // Must run before the design elevation is worked out: c, pz and f are read from the parameters
    // afterwards and are not asked for in this function.
    szxbx(c);
    const double slope = numberOf(s[P::n]);
    const double design = slopeDesignElevation(foot.across, s[P::c], numberOf(s[P::pz]), slope, s[P::f]);
    // Positive when the ground lies below the design, which calls for fill.
    const double t = design - s[P::pz2];
    // Horizontal shift at which the slope reaches the surveyed height. With design 98, ground 97
    // and slope -0.5, t is 1 and l is 2, so the point moves outwards.
    const double l = -t / slope;
    requireFinite(c, {t, l});
    // A difference of exactly 0 is logged by the cut branch.
    if (t > 0)
        c.ui.appendLog(resultLine("此测点可填高(+号)=", t), false);
    else
        c.ui.appendLog(resultLine("此测点挖深(-号)=", t), false);
    s[P::l] = l;
    if (l > 0)
        c.ui.appendLog(resultLine("往外(+号)=", l));
    else
        c.ui.appendLog(resultLine("往内(-号)=", l) + std::string(kCrLf));
}

} // namespace cheheng
