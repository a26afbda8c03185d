#pragma once
// Gauss–Krüger on the project's coordinate system: B, L ↔ x, y with the meridian
// convergence and the point scale, and the change from one zone to another.
//
// The projection is GeographicLib's TransverseMercator: Krüger's series carried to
// the sixth order in n, within 5 nm of the exact mapping for every point within
// 35° of the central meridian, the convergence to 2e-15″ and the scale to 6e-14 in
// relative terms (Karney, J. Geodesy 85, 2011). Zones are a few degrees wide, so
// the exact form's extra cost (several times slower) buys nothing here; points
// farther than 30° from the central meridian are refused.
//
// Order of the steps, forward: the ellipsoid enlarged by the projection height,
// the transverse Mercator at scale k0 about L0, the false northing and easting,
// then the local grid, or else the zone number in front of y. Inverse: the same
// steps backwards.
//
// γ (meridian convergence) is the azimuth of grid north from true north, clockwise
// positive: east of the central meridian in the northern hemisphere it is
// positive, and a grid azimuth is the geodetic azimuth less γ. On a local grid γ
// is that of the local grid (γ − θ) and k its scale (k·m).
#include <stdexcept>
#include <string>

#include "coordinate_system.h"

namespace cheheng::geodesy {

// A coordinate system that cannot be used, or a point it cannot take: the
// message, in Chinese, says why.
class GeodesyError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Geographic {
    double latitude = 0, longitude = 0; // B, L, decimal degrees
};

struct PlanePoint {
    double x = 0, y = 0;    // northing and easting on the system's plane (or local grid)
    double convergence = 0; // γ, decimal degrees
    double scale = 1;       // point scale k
};

struct GeographicPoint {
    Geographic position;
    double convergence = 0, scale = 1; // as PlanePoint's
};

class Projection {
  public:
    // Throws GeodesyError where checkCoordinateSystem refuses the system.
    explicit Projection(const CoordinateSystem& system);

    const CoordinateSystem& system() const { return system_; }

    // B, L → x, y. Throws GeodesyError for |B| > 90° or a point more than 30° from
    // the central meridian (longitudes taken modulo 360°).
    PlanePoint forward(Geographic p) const;
    // x, y → B, L (L in −180..180). Throws GeodesyError for a y whose zone number
    // is not the system's (when y carries it), or for a point beyond 30° of
    // longitude from the central meridian.
    GeographicPoint inverse(double x, double y) const;

  private:
    CoordinateSystem system_;
    double enlarged_; // (a + H0)/a
};

// Zone change (换带): x, y of one system to x, y of another, through B, L of the
// first system's ellipsoid (the two must share it: a change of datum is a
// 7-parameter matter). Throws GeodesyError where the ellipsoids differ.
PlanePoint changeZone(const Projection& from, const Projection& to, double x, double y);

} // namespace cheheng::geodesy
