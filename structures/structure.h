#pragma once
// Structures set out from a route: bridge piers and abutments, their piles, caps
// and footings, culverts and their wing walls, as a designer's 构造物表 gives them.
//
// A structure stands on the route at a station: its axis passes through the
// reference point at `offset` from the centre line, laid along the axis itself
// (so an offset moves the reference point along the axis), at the skew β, the
// angle clockwise from the route's forward tangent to the axis (右夹角; 90 is
// square to the road). Every part is placed in the structure's own frame:
//   d1 along the axis, left negative and right positive (facing rising stations,
//      on a square structure: the road's own left and right);
//   d2 across it, back negative and forward positive (towards rising stations).
// How the frame lies on the ground is the layout rule (frame.h).
//
// Lengths are metres, angles decimal degrees, elevations metres.
#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "route/tables.h"

namespace cheheng::structures {

enum class Layout {
    Skewed, // 斜交斜做: the lines across the axis run along the route's tangent
    Square, // 斜交正做: a rectangle square to the skewed axis
    Radial  // 径向: the axis along the normal at its station, square (β = 90)
};

// A point in the structure's frame.
struct FramePoint {
    double d1 = 0; // along the axis, right positive
    double d2 = 0; // across it, forward positive
};

// Piles in rows and columns: row r (1 the furthest back) runs along the axis, column
// c (1 the furthest left) across it; the grid's centre at `centre`. Rows are
// `rowSpacing` apart across the axis (d2), columns `columnSpacing` along it (d1).
// Pile (r, c) is at d1 = centre.d1 + (c − (columns + 1)/2)·columnSpacing,
// d2 = centre.d2 + (r − (rows + 1)/2)·rowSpacing.
struct PileGrid {
    int rows = 1, columns = 1;
    double rowSpacing = 0, columnSpacing = 0;
    FramePoint centre;
};

// A cap (承台) or footing (基础): `length` along the axis, `width` across it, about
// `centre`. Its corners, walked round anticlockwise seen from above: 1 back left,
// 2 back right, 3 forward right, 4 forward left.
struct Rectangle {
    double length = 0, width = 0;
    FramePoint centre;
};

// A wall line (台背, 翼墙) by its end points.
struct WallLine {
    FramePoint from, to;
};

// The wing walls (八字墙) of a culvert's end: from each corner of the end, `length`
// on the ground, turned away from the barrel by `angle` from the axis running
// outwards (0 would continue the barrel's side; 90 runs along the end). Length 0:
// no wing walls at that end.
struct WingWalls {
    double angle = 0;
    double length = 0;
};

// A culvert along the structure's axis: its inlet and outlet ends at d1 = inlet and
// d1 = outlet (signed, left negative), the barrel `width` across the axis (0: the
// axis alone), and the wing walls of each end (which need the width).
struct Culvert {
    double inlet = 0, outlet = 0;
    double width = 0;
    WingWalls inletWings, outletWings;
};

enum class PartKind { Piles, Cap, Footing, BackWall, WingLine, Culvert };

struct Part {
    PartKind kind = PartKind::Piles;
    // Its name in the points' names ("承台" gives P3-承台-1); empty: the kind's own
    // (partName). A pile grid without a name names its piles P3-2-1.
    std::string name;
    std::variant<PileGrid, Rectangle, WallLine, Culvert> shape;
    std::optional<double> top, bottom; // 顶高程, 底高程 where the design gives them
    int line = 0;                      // its row in the source, 0 when none
};

struct Structure {
    std::string name;            // P3, A0, HD1
    route::StationValue station; // 桩号
    double offset = 0;           // of the reference point, along the axis, right positive
    double skew = 90;            // β, degrees, clockwise from the forward tangent
    Layout layout = Layout::Square;
    std::vector<Part> parts;
    int line = 0;
};

struct StructureTable {
    std::vector<Structure> structures;
};

// The kind's own name: 桩基, 承台, 基础, 台背, 翼墙, 涵洞.
std::string kindName(PartKind kind);
// The name a part's points carry: its own, else the kind's.
std::string partName(const Part& part);
// 斜交斜做, 斜交正做, 径向.
std::string layoutName(Layout layout);

// A fault of a structure table, naming the structure (and the part) by its line:
// `structure` and `part` index the table (-1: none), `column` the column at fault
// by its name in the structure table's header (empty: the row as a whole).
struct Problem {
    int structure = -1;
    int part = -1;
    int line = 0;
    std::string column;
    std::string text;
};

// Every fault of a table, all at once: two structures of one name; a skew not in
// (0.1°, 179.9°); a radial structure given a skew other than 90; values not finite;
// a pile grid of fewer than one row or column, or more than one row (column) with a
// spacing that is not positive; a cap or footing whose length or width is not
// positive; a wall line of zero length; a culvert whose inlet and outlet are one
// point, wing walls without the barrel's width, a wing angle not in [0, 180) or a
// negative wing length; a top below the bottom; a structure's offset or a part's
// d1, d2 beyond the side stakes' ±10⁴ m (route::offsetFault); more than kMostPiles piles in the
// table (the largest bridge has some thousands: more is a mistyped count, not a
// design), so that the points stay well within memory.
inline constexpr std::size_t kMostPiles = 100'000;
std::vector<Problem> check(const StructureTable& table);

} // namespace cheheng::structures
