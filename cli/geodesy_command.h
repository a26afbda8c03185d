#pragma once
// cheheng-route's coordinate commands: the project plane, zone change, grid and
// ground, 4- and 7-parameter transformations, geocentric coordinates.
//
//   cheheng-route bl2xy      SYSTEM [--angles dms|packed|decimal] [-o FILE [--format F]]
//   cheheng-route xy2bl      SYSTEM [--points FILE [--points-format F]] [--angles A]
//   cheheng-route rezone     SYSTEM TARGET [--points FILE] [-o FILE [--format F]]
//   cheheng-route ground     SYSTEM            (rows x1,y1,h1,x2,y2,h2)
//   cheheng-route distortion SYSTEM [--points FILE | --route ROUTE.xlsx [--interval 20]]
//   cheheng-route four-param --solve | --params x0,y0,θ,m [--inverse] [--points FILE] [-o FILE]
//   cheheng-route seven-param --convention pv|cf (--solve | --params tx,ty,tz,rx,ry,rz,ppm [--inverse])
//   cheheng-route geocentric --ellipsoid E [--inverse] [--angles A]
//   SYSTEM: --system ROUTE.xlsx (its sheet 坐标系) | --ellipsoid E --meridian L0
//           [--zone-width 3|6|0] [--scale k0] [--false-easting E] [--false-northing N]
//           [--zone-in-y] [--height H0] [--local x0,y0,θ,m]
//   TARGET: --to-system ROUTE.xlsx | --to-meridian L0 [--to-zone-width W] (the rest as SYSTEM)
//
// Rows come from standard input, one point a line, fields separated by commas (or
// blanks where a line has no comma), an optional name first; plane points may come
// from a point file instead. Exit status as the route commands': 0 all answered, 1
// some row not (told on the error stream with its line), 2 a wrong command line or a
// system that cannot be used.
#include <iosfwd>
#include <string>
#include <vector>

namespace cheheng::cli {

// Whether the word names one of these commands.
bool isGeodesyCommand(const std::string& word);

// Runs one (args[0] is the command's word).
int runGeodesy(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

// Their lines of --help.
const char* geodesyHelp();

} // namespace cheheng::cli
