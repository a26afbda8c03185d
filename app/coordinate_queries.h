#pragma once
// The 坐标 menu's computations, from the texts of their dialogs' fields to the lines
// that go into the result log. No Qt here: the dialogs (coordinate_menu.h) only
// gather the texts and show what comes back.
//
// Log lines follow the log's style: each is appended as CR LF and the line;
// coordinates and distances "0.000" (metres), angles in DMS to 0.00001″ (some 0.3 mm
// on the ground), scales to 10 decimals. Every computation's first line names the
// coordinate system (or the 7-parameter's convention) it used.
#include <string>
#include <vector>

#include "geodesy/coordinate_system.h"

namespace cheheng {

struct CoordinateAnswer {
    std::string error;              // not computed: why, for a message box (nothing is logged)
    std::vector<std::string> lines; // the log lines, without the CR LF before each
};

// Angles as typed: decimal degrees or DMS (30°45′25.4425″, "30 45 25.4425"), or with
// `packed` the 度.分秒 form (30.45254425).
CoordinateAnswer forwardQuery(const geodesy::CoordinateSystem& system, const std::string& b,
                              const std::string& l, bool packed);
CoordinateAnswer inverseQuery(const geodesy::CoordinateSystem& system, const std::string& x,
                              const std::string& y);
// To the zone of `meridian` (DMS accepted) and width 3, 6 or 0 (任意).
CoordinateAnswer rezoneQuery(const geodesy::CoordinateSystem& system, const std::string& meridian,
                             const std::string& width, const std::string& x, const std::string& y);
// Two points with their ground heights: the grid and ground distances, and the
// distortion at each point, against the limit.
CoordinateAnswer groundQuery(const geodesy::CoordinateSystem& system, const std::vector<std::string>& fields);
// Common points, one a line "点名,x,y,x′,y′" (commas or blanks).
CoordinateAnswer fourParameterQuery(const std::string& commonPoints);
// `convention` 1 position vector, 2 coordinate frame, anything else not chosen
// (refused); `parameters` tx, ty, tz (m), rx, ry, rz (″), ppm; the point X, Y, Z.
CoordinateAnswer sevenParameterQuery(int convention, const std::vector<std::string>& parameters,
                                     const std::vector<std::string>& point, bool inverse);
// Solved from common points, one a line "点名,X,Y,Z,X′,Y′,Z′", in the convention
// given (1 or 2 as above; refused otherwise): the parameters and each point's residual.
CoordinateAnswer sevenParameterSolveQuery(int convention, const std::string& commonPoints);
// B, L, H → X, Y, Z on the system's ellipsoid; with `inverse` the three texts are
// X, Y, Z and the answer B, L, H.
CoordinateAnswer geocentricQuery(const geodesy::CoordinateSystem& system, const std::string& first,
                                 const std::string& second, const std::string& third, bool inverse = false);

} // namespace cheheng
