#include "curve_inverse.h"

#include "geometry.h"
#include "horizontal/azimuth.h"
#include "steps.h"

namespace cheheng {
namespace {

// A surveyed point this close to the centre (metres) is taken to lie on it. The
// computed centre carries the rounding of pi (with r = 100 and g = 0 it lies
// 1.6E-13 m off the exact centre), so an exact comparison would let the centre a
// user types pass; a micrometre is far below the logged millimetre.
constexpr double kAtCentre = 1e-6;

// Puts the centre into x0, y0 and the surveyed point into x1, y1, ready for the
// line azimuth from the centre to the point.
void lendCentreAndPoint(ParameterSet& s, Point centre, Point surveyed) {
    s[P::x0] = centre.x;
    s[P::y0] = centre.y;
    s[P::x1] = surveyed.x;
    s[P::y1] = surveyed.y;
}

} // namespace

void yqxzbfs(Context& c) {
    auto& s = c.params;
    const CurveEntry k = askCurve(c, "1顺,2逆n？", Caret::Stay);
    const Point centre = curveCentre(k.start, k.radius, k.startAzimuth, k.turn);
    requireFinite(c, {centre.x, centre.y});
    // No direction from the centre: the station would follow an old q.
    if (distanceBetween(centre, k.surveyed) < kAtCentre) refuse(c, kPointAtCentre);
    lendCentreAndPoint(s, centre, k.surveyed);
    zxfwjQuiet(c);
    const double p = arcLength(centralAngle(k.startAzimuth, s[P::q], k.turn), k.radius);
    const double distance = radialDistance(centre, k.surveyed, k.radius);
    s[P::x0] = k.start.x;
    s[P::y0] = k.start.y;
    requireFinite(c, {p, distance});
    s[P::p] = p;
    c.ui.appendLog(resultLine("测点桩号P=", p), false);
    s[P::c] = distance;
    c.ui.appendLog(resultLine("测点离主圆曲线距离(+外-内)=", distance) + std::string(kCrLf));
}

void yqxbpfy(Context& c) {
    auto& s = c.params;
    const CurveEntry k = askCurve(c, "1顺,2逆？", Caret::Move);
    const Point centre = curveCentre(k.start, k.radius, k.startAzimuth, k.turn);
    requireFinite(c, {centre.x, centre.y}); // it is offered next, and stays when the user cancels
    lendCentreAndPoint(s, centre, k.surveyed);
    // Asked: the centre and the point are offered, and the prompted line azimuth
    // asks them again when they coincide.
    zxfwj(c);
    const double l = arcLength(centralAngle(k.startAzimuth, s[P::q], k.turn), k.radius);
    const double d = radialDistance({s[P::x0], s[P::y0]}, k.surveyed, k.radius);
    requireFinite(c, {l, d});
    s[P::l] = l;
    c.ui.appendLog(resultLine("测点桩号P=", l), false);
    s[P::d] = d;
    c.ui.appendLog(resultLine("测点离主圆曲线距离=", d) + std::string(kCrLf));
}

} // namespace cheheng
