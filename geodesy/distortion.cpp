/*
 * Computes how far lengths on the project plane differ from lengths on the ground, at a point,
 * over a line and along a route. gridFactor does the work for one point: it takes latitude and
 * point scale from Projection::inverse and brings in the height. The line functions average its
 * reciprocal, and routeDistortion collects its results. Errors thrown for a bad height or an
 * unusable point therefore pass through every one of these paths.
 */
#include "distortion.h"

#include <cmath>

#include "core/number_text.h"

namespace cheheng::geodesy {
namespace {

constexpr double kDegree = 3.14159265358979323846 / 180;

// √(MN) at latitude B: M = a(1 − e²)/W³, N = a/W, W = √(1 − e² sin²B), so that
// √(MN) = a√(1 − e²)/W².
double meanRadius(const Ellipsoid& e, double latitude) {
    const double f = e.flattening();
    // e² = f(2 − f). On a sphere f is 0, so e² vanishes and the radius is simply a at every
    // latitude.
    const double e2 = f * (2 - f);
    const double s = std::sin(latitude * kDegree);
    const double w2 = 1 - e2 * s * s;
    return e.a * std::sqrt(1 - e2) / w2;
}

} // namespace

bool GridFactor::withinLimit() const {
    return std::abs(distortionCmPerKm) <= kDistortionLimitCmPerKm;
}

GridFactor gridFactor(const Projection& projection, const GroundPoint& p) {
    // The heights a projection surface may have: a ground point's beyond them (a
    // height of −9·10⁸ m turned a distance negative) is a mistyped one.
    if (!(p.h >= -1000 && p.h <= 9000))
        throw GeodesyError("高程 H=" + plainNumber(p.h) + " m 不在 −1000～9000 m 之内");
    const CoordinateSystem& s = projection.system();
    const GeographicPoint g = projection.inverse(p.x, p.y);
    GridFactor out;
    out.pointScale = g.scale;
    out.radius = meanRadius(s.ellipsoid, g.position.latitude);
    // The three factors are the point scale, the enlargement to the projection height, and the
    // reduction from ground height to the ellipsoid. With k = 1, H0 = 0, R = 6371 km and H = 1000
    // m, F is about 0.999843, a distortion of about −15.7 cm/km.
    out.factor =
        g.scale * ((s.ellipsoid.a + s.projectionHeight) / s.ellipsoid.a) * (out.radius / (out.radius + p.h));
    out.distortionCmPerKm = (out.factor - 1) * 1e5;
    return out;
}

namespace {

// 1/F averaged over the line by Simpson's rule.
double meanInverseFactor(const Projection& projection, const GroundPoint& a, const GroundPoint& b) {
    // Ground length is the integral of 1/F along the plane line, hence the reciprocal is averaged,
    // not F. The weights 1, 4, 1 sum to 6. If both end heights are in range the midpoint's is too.
    const GroundPoint mid{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.h + b.h) / 2};
    return (1 / gridFactor(projection, a).factor + 4 / gridFactor(projection, mid).factor +
            1 / gridFactor(projection, b).factor) /
           6;
}

} // namespace

GroundDistance groundDistance(const Projection& projection, const GroundPoint& a, const GroundPoint& b) {
    GroundDistance out;
    out.grid = std::hypot(b.x - a.x, b.y - a.y);
    out.ground = out.grid * meanInverseFactor(projection, a, b);
    // Coincident points have no ratio to form, so their distortion is reported as 0 instead of
    // dividing by zero.
    out.distortionCmPerKm = out.ground > 0 ? (out.grid / out.ground - 1) * 1e5 : 0;
    return out;
}

double gridFromGround(const Projection& projection, const GroundPoint& a, const GroundPoint& b,
                      double groundDistance) {
    // a and b only say where the line lies and how high; the distance between them is not used, so
    // the given length may differ from it.
    return groundDistance / meanInverseFactor(projection, a, b);
}

bool RouteDistortion::withinLimit() const {
    // A route without points counts as within the limit.
    for (const GridFactor& f : points)
        if (!f.withinLimit()) return false;
    return true;
}

RouteDistortion routeDistortion(const Projection& projection, const std::vector<GroundPoint>& points) {
    RouteDistortion out;
    out.points.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        out.points.push_back(gridFactor(projection, points[i]));
        // The point is stored before the comparison, so points[worst] exists even in the first
        // round. The strict comparison keeps the earliest of equals. For an empty route worst
        // stays 0 and must not be used as an index.
        if (std::abs(out.points[i].distortionCmPerKm) > std::abs(out.points[out.worst].distortionCmPerKm))
            out.worst = i;
    }
    return out;
}

std::string limitText(bool within) {
    return std::string("限差 2.5 cm/km（1/40000）：") + (within ? "未超限" : "超限");
}

} // namespace cheheng::geodesy
