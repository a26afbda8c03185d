/*
 * Converts between latitude and longitude and the plane coordinates of one checked system, and
 * moves points between zones. forward and inverse run the same chain in opposite directions, so a
 * step added to one needs its counterpart in the other at the mirrored place. Both borrow the
 * transverse Mercator object kept by mercatorOf, which knows nothing of the central meridian: they
 * hand it longitude differences only. changeZone is the inverse of one system followed by the
 * forward of the other.
 */
#include "projection.h"

#include <GeographicLib/TransverseMercator.hpp>
#include <cmath>
#include <optional>

#include "core/number_text.h"

namespace cheheng::geodesy {
namespace {

constexpr double kDegree = 3.14159265358979323846 / 180;
constexpr double kZoneFactor = 1e6; // the zone number in front of y: zone·10⁶ + y
constexpr double kFarthest = 30;    // degrees of longitude from the central meridian

// Longitude difference L − L0 in −180..180.
double fromMeridian(double longitude, double meridian) {
    // Makes the difference right across the 180° line: longitude −179° against meridian 177° gives
    // −356, which becomes 4.
    double d = std::fmod(longitude - meridian, 360.0);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

// The reference stays good only until the same thread asks for other parameters, because the
// object is then rebuilt in place. Use it at once and don't keep it.
const GeographicLib::TransverseMercator& mercatorOf(const CoordinateSystem& s, double enlarged) {
    // One projection object per call is cheap (the series' coefficients, some
    // dozens of operations), but a point file calls it millions of times: the last
    // one is kept per thread.
    thread_local double a = 0, f = -1, k0 = 0;
    thread_local std::optional<GeographicLib::TransverseMercator> tm;
    const double wantA = s.ellipsoid.a * enlarged, wantF = s.ellipsoid.flattening();
    // The key holds all that the object is built from: axis, flattening and scale. The meridian is
    // left out on purpose, so zones of one system share the object. Exact comparison is right
    // here, as any difference must rebuild it.
    if (!tm || a != wantA || f != wantF || k0 != s.scale) {
        tm.emplace(wantA, wantF, s.scale);
        a = wantA;
        f = wantF;
        k0 = s.scale;
    }
    return *tm;
}

} // namespace

Projection::Projection(const CoordinateSystem& system) : system_(system) {
    const std::string why = checkCoordinateSystem(system);
    if (!why.empty()) throw GeodesyError(why);
    // Set after the check, which guarantees a finite axis well above 0. Multiplying the axis by
    // this factor gives a + H0.
    enlarged_ = (system.ellipsoid.a + system.projectionHeight) / system.ellipsoid.a;
}

PlanePoint Projection::forward(Geographic p) const {
    if (!std::isfinite(p.latitude) || !std::isfinite(p.longitude) || std::abs(p.latitude) > 90)
        throw GeodesyError("纬度 B=" + plainNumber(p.latitude) + "° 不在 −90°～90° 之内");
    const double dl = fromMeridian(p.longitude, system_.centralMeridian);
    if (std::abs(dl) > kFarthest)
        throw GeodesyError("经度 L=" + plainNumber(p.longitude) + "° 离中央子午线 " +
                           plainNumber(system_.centralMeridian) + "° 超过 30°");
    double east = 0, north = 0, gamma = 0, k = 1;
    // The central meridian is passed as 0 because dl is already measured from it.
    mercatorOf(system_, enlarged_).Forward(0, p.latitude, dl, east, north, gamma, k);
    PlanePoint out{north + system_.falseNorthing, east + system_.falseEasting, gamma, k};
    if (const auto& g = system_.localGrid) {
        const double t = g->rotationDeg * kDegree;
        const double x = out.x, y = out.y;
        out.x = g->x0 + g->scale * (x * std::cos(t) - y * std::sin(t));
        out.y = g->y0 + g->scale * (x * std::sin(t) + y * std::cos(t));
        // Turning the grid by θ adds θ to each grid azimuth, so the convergence falls by the same
        // amount.
        out.convergence -= g->rotationDeg;
        out.scale *= g->scale;
    } else if (system_.zoneInY) {
        // Zone 39 with a false easting of 500000 puts the central meridian at y = 39500000.
        out.y += zoneNumber(system_) * kZoneFactor;
    }
    return out;
}

GeographicPoint Projection::inverse(double x, double y) const {
    if (!std::isfinite(x) || !std::isfinite(y)) throw GeodesyError("坐标不是有限的数");
    // These neutral values leave convergence and scale unchanged below when there is no local
    // grid.
    double gridRotation = 0, gridScale = 1;
    if (const auto& g = system_.localGrid) {
        // Undoes the local grid first, since forward applied it last: shift, scale, then the
        // rotation turned back.
        const double t = g->rotationDeg * kDegree;
        const double dx = (x - g->x0) / g->scale, dy = (y - g->y0) / g->scale;
        x = dx * std::cos(t) + dy * std::sin(t);
        y = -dx * std::sin(t) + dy * std::cos(t);
        gridRotation = g->rotationDeg;
        gridScale = g->scale;
    } else if (system_.zoneInY) {
        const int zone = zoneNumber(system_);
        // The whole millions are the zone: 39500000 gives 39. A y typed without its prefix gives
        // 0, which no accepted zoned system has, so it is refused.
        const double given = std::floor(y / kZoneFactor);
        if (given != zone)
            throw GeodesyError("y=" + formatFixed(y, 3) + " 的带号 " + plainNumber(given) +
                               " 不是坐标系的带号 " + std::to_string(zone));
        y -= zone * kZoneFactor;
    }
    const double east = y - system_.falseEasting, north = x - system_.falseNorthing;
    GeographicPoint out;
    double lat = 0, dl = 0;
    mercatorOf(system_, enlarged_).Reverse(0, east, north, lat, dl, out.convergence, out.scale);
    // The test is negated so that a NaN longitude difference fails it as well.
    if (!(std::abs(dl) <= kFarthest) || !std::isfinite(lat)) // far off, or so far that nothing comes out
        throw GeodesyError("点 x=" + formatFixed(x, 3) + " y=" + formatFixed(y, 3) + " 离中央子午线超过 30°");
    double lon = system_.centralMeridian + dl;
    // Near the 180° line the sum can leave the range: meridian 177° plus 4° gives 181°, returned
    // as −179°.
    if (lon > 180) lon -= 360;
    if (lon < -180) lon += 360;
    out.position = {lat, lon};
    out.convergence -= gridRotation;
    out.scale *= gridScale;
    return out;
}

PlanePoint changeZone(const Projection& from, const Projection& to, double x, double y) {
    const Ellipsoid& a = from.system().ellipsoid;
    const Ellipsoid& b = to.system().ellipsoid;
    // The numbers are compared, not the names, so an ellipsoid typed as "a,1/f" matches the named
    // one with equal values. Scale, false origin, projection height and local grid may differ, as
    // each projection applies its own.
    if (a.a != b.a || a.inverseFlattening != b.inverseFlattening)
        throw GeodesyError("换带的两个坐标系须在同一椭球上（" + ellipsoidText(a) + " 与 " + ellipsoidText(b) +
                           " 不同，须用七参数转换）");
    return to.forward(from.inverse(x, y).position);
}

} // namespace cheheng::geodesy
