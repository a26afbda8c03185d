#include "element.h"

#include <cmath>

#include "core/constants.h"

namespace cheheng {
namespace {

// Gauss-Legendre on 0..1, positions and weights cut to ten decimals. The last two
// positions are worked out as 1 - t2 and 1 - t1, mirroring the first two.
constexpr double kT1 = 0.046910077;
constexpr double kT2 = 0.2307653449;
constexpr double kT3 = 0.5;
constexpr double kW1 = 0.1184634425;
constexpr double kW2 = 0.2393143352;
constexpr double kW3 = 0.2844444444;

double radians(double degrees) {
    return (degrees / 180) * kPi;
}

// Turned angle in degrees at a node of the first half: the position multiplies the
// turn coefficient first.
double turnedNear(double t, double q, double z, double k0, double d) {
    return ((((t * q) * z) * ((t * z) * d + k0)) * 180) / kPi;
}

// The same at a node of the second half, grouped otherwise.
double turnedFar(double u, double q, double z, double k0, double d) {
    return (u * q) * (((z * ((u * z) * d + k0)) * 180) / kPi);
}

} // namespace

double curvatureRate(double o, double h, double r0, double r) {
    return (r0 - r) / (((2 * std::abs(h - o)) * r0) * r);
}

OffsetPoint integrateElement(const Element& element, double z, double skew, double offset) {
    const double g = element.azimuth, q = element.turn, d = element.rate;
    const double k0 = 1 / element.startRadius;
    const double u4 = 1 - kT2;
    const double u5 = 1 - kT1;
    const double a1 = radians(g + turnedNear(kT1, q, z, k0, d));
    const double a2 = radians(g + turnedNear(kT2, q, z, k0, d));
    const double a3 = radians(g + turnedNear(kT3, q, z, k0, d));
    const double a4 = radians(g + turnedFar(u4, q, z, k0, d));
    const double a5 = radians(g + turnedFar(u5, q, z, k0, d));
    const double sx =
        (((kW1 * std::cos(a1) + kW2 * std::cos(a2)) + kW3 * std::cos(a3)) + kW2 * std::cos(a4)) +
        kW1 * std::cos(a5);
    const double sy =
        (((kW1 * std::sin(a1) + kW2 * std::sin(a2)) + kW3 * std::sin(a3)) + kW2 * std::sin(a4)) +
        kW1 * std::sin(a5);
    const double xc = sx * z + element.start.x;
    const double yc = sy * z + element.start.y;
    OffsetPoint out;
    out.direction = (g + ((((q * z) * (k0 + z * d)) * 180) / kPi)) + skew;
    out.point.x = xc + offset * std::cos(radians(out.direction));
    out.point.y = yc + offset * std::sin(radians(out.direction));
    return out;
}

FootSearch searchFoot(const Element& element, double skew, Point surveyed) {
    const double g = element.azimuth, q = element.turn, d = element.rate;
    const double k0 = 1 / element.startRadius;
    const double px = surveyed.x, py = surveyed.y;
    // The offset line's direction less 180, at the start point and at z: the
    // correction below is the point's distance from that line, positive ahead.
    const double phi0 = radians(g - (180 - skew));
    FootSearch out;
    double z = std::abs((py - element.start.y) * std::cos(phi0) - (px - element.start.x) * std::sin(phi0));
    double correction = 0;
    for (;;) {
        if (out.runs == kMaxFootRuns) return out;
        const Point at = integrateElement(element, z, skew, correction).point;
        ++out.runs;
        const double phi = radians((g - (180 - skew)) + ((((q * z) * (k0 + z * d)) * 180) / kPi));
        correction = (py - at.y) * std::cos(phi) - (px - at.x) * std::sin(phi);
        if (!std::isfinite(correction)) return out;
        if (std::abs(correction) < 0.000001) break;
        z = z + correction;
    }
    out.z = z;
    out.foot = integrateElement(element, z, skew, 0);
    // The point lies on the offset line through the foot: its distance along that
    // line from the y difference, or from the x difference when the line runs
    // nearer north-south, where sin f is small and the quotient unreliable.
    const double f = radians(out.foot.direction);
    const double sinF = std::sin(f), cosF = std::cos(f);
    out.offset =
        std::abs(sinF) >= std::abs(cosF) ? (py - out.foot.point.y) / sinF : (px - out.foot.point.x) / cosF;
    out.converged =
        std::isfinite(out.offset) && std::isfinite(out.foot.point.x) && std::isfinite(out.foot.point.y);
    return out;
}

} // namespace cheheng
