#pragma once
// The project's coordinate system: the ellipsoid, the Gauss–Krüger (transverse
// Mercator) plane the design coordinates live on, and an optional local grid on top.
// Plain values, no library behind them: the route's tables hold one, the workbook
// and the window's settings store one, projection.h computes with it.
//
// Conventions, here once for the whole folder: x is the northing, y the easting, in
// metres; B (latitude) and L (longitude) in decimal degrees, north and east
// positive; heights H in metres above the ellipsoid.
#include <optional>
#include <string>
#include <vector>

namespace cheheng::geodesy {

struct Ellipsoid {
    std::string name;             // "CGCS2000", ... ; "" for one given by its numbers
    double a = 6378137;           // semi-major axis, metres
    double inverseFlattening = 0; // 1/f; 0 for a sphere
    double flattening() const { return inverseFlattening == 0 ? 0 : 1 / inverseFlattening; }
};

// The named ellipsoids, in the order the window offers them: CGCS2000, WGS 84,
// Krassovsky (Beijing 1954), IAG 1975 (Xi'an 1980).
const std::vector<Ellipsoid>& namedEllipsoids();
// The ellipsoid of a name as typed: "CGCS2000", "WGS84" or "WGS 84", "北京54",
// "Beijing54", "Krassovsky", "西安80", "Xian80", "IAG1975" (case and blanks not
// minded), or "a,1/f" given by its numbers ("6378245,298.3"). nullopt for any other.
std::optional<Ellipsoid> ellipsoidByName(const std::string& text);
// The text ellipsoidByName reads back: the name, or "a,1/f" for one without a name.
std::string ellipsoidText(const Ellipsoid& e);

// A 4-parameter (plane similarity) local grid on top of the projection plane:
//   x′ = x0 + m·(x·cos θ − y·sin θ),   y′ = y0 + m·(x·sin θ + y·cos θ).
// θ turns from north (+x) towards east (+y), clockwise on a map, as azimuths do: a
// direction of azimuth α on the plane has azimuth α + θ on the local grid. m is the
// scale (1 + ppm·1e-6).
struct LocalGrid {
    double x0 = 0, y0 = 0;
    double rotationDeg = 0; // θ, decimal degrees
    double scale = 1;       // m
};

struct CoordinateSystem {
    Ellipsoid ellipsoid = {"CGCS2000", 6378137, 298.257222101};
    double centralMeridian = 117; // L0, decimal degrees east
    // 3 or 6 for the standard zones (central meridians at 3°·n, or 6°·n − 3), 0 for a
    // zone of any central meridian (任意带).
    int zoneWidth = 3;
    double scale = 1; // k0 on the central meridian
    double falseEasting = 500000;
    double falseNorthing = 0;
    // y written with the zone number in front (zone·10⁶ + y): only for 3° and 6° zones.
    bool zoneInY = false;
    // The projection surface's height (抵偿投影面, or the project's mean height),
    // metres: the plane is projected from the ellipsoid enlarged by it (semi-major
    // axis a + H0, the same flattening), so that lengths at that height keep their
    // size on the plane.
    double projectionHeight = 0;
    std::optional<LocalGrid> localGrid;
};

// Why a coordinate system cannot be used, in Chinese; "" when it can. Refused: a or
// 1/f out of range (a not in 6.3–6.4·10⁶ m, 1/f not 0 and below 250 or over 350), a
// central meridian outside −180..180, one that is not a zone's for a 3° or 6° zone, a
// zone width other than 0, 3, 6, a scale not in 0.9..1.1, a zone number in y for a
// zone of any meridian or together with a local grid, a projection height outside
// −1000..9000 m, a local grid's scale not in 0.9..1.1, a false easting or northing
// or a local grid's shift of 10⁹ m or more, anything not finite.
std::string checkCoordinateSystem(const CoordinateSystem& system);

// The zone number of a 3° or 6° system: L0/3, or (L0 + 3)/6; 0 for any other.
int zoneNumber(const CoordinateSystem& system);
// The central meridian of the zone holding longitude L (taken in −180..180): 3°
// zones 3·round(L/3), 6° zones 6·floor(L/6) + 3 (zone n = floor(L/6) + 1, 6n − 3).
double zoneMeridian(double longitude, int zoneWidth);

// One line that names the system for the log and the files' headers:
// "CGCS2000 3°带 中央子午线 117° k0=1 东偏 500000 北偏 0 投影面高 0 m".
std::string describe(const CoordinateSystem& system);

} // namespace cheheng::geodesy
