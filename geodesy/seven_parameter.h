#pragma once
// Geocentric coordinates and the 7-parameter (Bursa–Wolf) transformation between
// geocentric frames.
//
//   X′ = T + (1 + s)·R·X
// T = (tx, ty, tz) metres, s the scale in ppm (·10⁻⁶), and R the small-angle
// rotation of rx, ry, rz (arc seconds). The rotations' sign depends on the
// convention, which is always given, never guessed:
//   position vector (EPSG 9606, IERS):   R = [ 1  −rz  ry ; rz  1  −rx ; −ry  rx  1 ]
//   coordinate frame (EPSG 9607):        R = [ 1   rz −ry ; −rz 1   rx ;  ry −rx  1 ]
// The same parameters in the other convention rotate the other way: at the
// earth's radius a rotation of 1″ then moves a point by some 60 m.
#include <optional>
#include <string>
#include <vector>

#include "coordinate_system.h"

namespace cheheng::geodesy {

struct Geocentric {
    double x = 0, y = 0, z = 0; // metres
};

// B, L, H ↔ X, Y, Z on an ellipsoid (GeographicLib's Geocentric: exact both ways).
Geocentric toGeocentric(const Ellipsoid& e, double latitude, double longitude, double height);
struct GeodeticPoint {
    double latitude = 0, longitude = 0, height = 0;
};
GeodeticPoint fromGeocentric(const Ellipsoid& e, const Geocentric& p);

enum class RotationConvention { PositionVector, CoordinateFrame };
// "位置矢量（Position Vector）" or "坐标框架（Coordinate Frame）".
std::string conventionName(RotationConvention c);
// The convention of a name as typed: "pv", "position-vector", "位置矢量", "cf",
// "coordinate-frame", "坐标框架" (case not minded); nullopt otherwise.
std::optional<RotationConvention> conventionByName(const std::string& text);

struct SevenParameters {
    double tx = 0, ty = 0, tz = 0; // metres
    double rx = 0, ry = 0, rz = 0; // arc seconds
    double ppm = 0;                // s·10⁶
};

Geocentric applySevenParameter(const SevenParameters& p, RotationConvention c, const Geocentric& point);
// The inverse transformation X′ → X (the matrix inverted exactly, not the
// parameters' signs turned, so that a point goes back to the last digit).
Geocentric invertSevenParameter(const SevenParameters& p, RotationConvention c, const Geocentric& point);

struct CommonPoint3 {
    std::string name;
    Geocentric from, to;
};
struct Residual3 {
    std::string name;
    double vx = 0, vy = 0, vz = 0; // transformed − given, metres
    double length() const;
};
struct SevenParameterSolution {
    SevenParameters parameters;
    RotationConvention convention = RotationConvention::PositionVector;
    std::vector<Residual3> residuals;
    double sigma = 0; // √(Σv²/(3n − 7)), metres
    int iterations = 0;
};

// Least squares (Gauss–Newton on the exact model, about the centroids) in the
// convention given. Throws GeodesyError for fewer than three points or points
// that lie on one line (the rotation about it undetermined).
SevenParameterSolution solveSevenParameter(const std::vector<CommonPoint3>& points, RotationConvention c);

} // namespace cheheng::geodesy
