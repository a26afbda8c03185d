#pragma once
// A structure table set out on a route: every point of every part, named as the
// crew calls it, with its elevation, its station and offset back through the
// route's inverse, and the checks a crew makes before staking (each cap walked
// round, the distances between piles).
//
// Points and their names (S the structure's name, N the part's name, partName):
//   the reference point on the axis:            S             (part 轴线)
//   piles:                                      S-r-c, or S-N-r-c for a named grid
//   cap and footing corners, 1…4 anticlockwise: S-N-1 … S-N-4
//   wall lines (台背, 翼墙):                     S-N-1 (from), S-N-2 (to)
//   culverts: the axis's ends                   S-进口, S-出口
//             the barrel's corners (back, fwd)  S-进口-1, S-进口-2, S-出口-1, S-出口-2
//             the wing walls' far ends          S-进口八字墙-1, -2, S-出口八字墙-1, -2
// Elevations: the part's top where given (pile tops, a cap's top), else its bottom;
// else the road's design elevation at the point (the route's profile and
// cross-section at the point's own station and offset), marked as such; else none.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "frame.h"
#include "route/route.h"
#include "structure.h"

namespace cheheng::structures {

enum class ElevationSource { None, Top, Bottom, Design };

// 顶面, 底面, 设计高程, or "" for none.
std::string elevationSourceName(ElevationSource source);

struct SetoutPoint {
    std::string structure; // P3
    std::string part;      // 桩基, 承台, 轴线 ...
    std::string name;      // P3-2-1
    int partIndex = -1;    // into the structure's parts; -1 for the reference point
    FramePoint at;         // in the structure's frame
    route::Point point;
    std::optional<double> elevation;
    ElevationSource source = ElevationSource::None;
    // Back through the route's inverse (the nearest foot, square to the centre
    // line), and the point laid out again from that station and offset: how far
    // the round trip lands from the point. Empty where the point has no foot on the
    // route (beyond an end), with `note` saying where it lies.
    std::optional<route::StationValue> station;
    double distance = 0;
    std::optional<double> offset;
    std::optional<double> roundTrip;
    std::string note;
};

// One side of a walk round: from a corner to the next, by distance and azimuth as
// computed from the two corners' coordinates, and the length the design gives it
// (length or width; width / sin β for the sides along the tangent of 斜交斜做).
struct Side {
    double length = 0;
    double azimuth = 0;
    double designLength = 0;
};

// A cap or footing walked round from corner 1 by its sides' distances and azimuths:
// where the walk ends against corner 1 (closure, metres), and the largest
// difference of a side from its design length.
struct CapCheck {
    std::string structure, part;
    std::array<route::Point, 4> corners;
    std::array<Side, 4> sides;
    double closureX = 0, closureY = 0, closure = 0;
    double largestSideError = 0;
};

// A pile grid's distances from the coordinates: between neighbours in a row
// (against the column spacing), the square distance between neighbouring rows
// (against the row spacing) and, on the ground, between neighbours in a column
// (the row spacing, or row spacing / sin β for 斜交斜做). Each the largest
// difference from its given value; zero where the grid has one row or column.
struct PileCheck {
    std::string structure, part;
    double columnSpacing = 0, rowSpacing = 0, rowGround = 0; // given (ground: as laid)
    double columnError = 0, rowError = 0, rowGroundError = 0;
};

struct StructureSetout {
    const Structure* structure = nullptr; // into the table set out, which must outlive it
    std::optional<Frame> frame;           // empty where the station is off the route
    std::string error;                    // why the structure could not be set out
    std::vector<SetoutPoint> points;      // the reference point, then each part's in order
    std::vector<CapCheck> caps;
    std::vector<PileCheck> piles;
};

// Sets out one structure (the table is assumed checked: structure.h's check).
StructureSetout setOut(const route::Route& route, const Structure& structure);

// Every structure of a checked table, in the table's order; a structure whose
// station the route does not hold is returned with its error and no points.
std::vector<StructureSetout> setOut(const route::Route& route, const StructureTable& table);

} // namespace cheheng::structures
