#pragma once
// Grid and ground: how a length on the project plane compares with the same
// length on the ground, and the distortion against the limit roads are held to.
//
// A ground length S at ellipsoidal height H becomes s = S·R/(R + H) on the
// ellipsoid (R = √(MN), the mean radius of curvature at the point's latitude), and
// k·s·(a + H0)/a on the plane (k the point scale, H0 the projection height); the
// grid factor F is their ratio:  F = k·(a + H0)/a·R/(R + H), times m on a local
// grid. The distortion is F − 1, written in cm/km (·10⁵): positive where the plane
// is longer than the ground. To first order it is y²/(2R²) − (H − H0)/R.
#include <string>
#include <vector>

#include "projection.h"

namespace cheheng::geodesy {

// The limit for roads: 2.5 cm/km (1/40 000).
constexpr double kDistortionLimitCmPerKm = 2.5;

struct GroundPoint {
    double x = 0, y = 0; // on the system's plane
    double h = 0;        // ellipsoidal height of the ground there, metres
};

// The grid factor F at a point, and its distortion. Throws GeodesyError for a height
// outside −1000..9000 m (the range of a projection surface's).
struct GridFactor {
    double factor = 1;
    double pointScale = 1;        // k (times m on a local grid)
    double radius = 0;            // R = √(MN), metres
    double distortionCmPerKm = 0; // (F − 1)·10⁵
    bool withinLimit() const;     // |distortion| ≤ 2.5 cm/km
};
GridFactor gridFactor(const Projection& projection, const GroundPoint& p);

// A distance between two points: on the plane (straight), and on the ground at
// their heights (the plane distance divided by F averaged by Simpson's rule over
// the two ends and the midpoint, the midpoint at the mean height).
struct GroundDistance {
    double grid = 0, ground = 0;
    double distortionCmPerKm = 0; // (grid/ground − 1)·10⁵
};
GroundDistance groundDistance(const Projection& projection, const GroundPoint& a, const GroundPoint& b);
// The grid distance that a ground distance between a and b has on the plane.
double gridFromGround(const Projection& projection, const GroundPoint& a, const GroundPoint& b,
                      double groundDistance);

// The distortion along a route given by its points in order: each point's, and
// the largest in size with its index (the first of equals).
struct RouteDistortion {
    std::vector<GridFactor> points;
    std::size_t worst = 0;
    bool withinLimit() const;
};
RouteDistortion routeDistortion(const Projection& projection, const std::vector<GroundPoint>& points);

// "限差 2.5 cm/km（1/40000）：未超限" or "…：超限", for the reports.
std::string limitText(bool within);

} // namespace cheheng::geodesy
