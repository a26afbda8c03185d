#pragma once
// What every part of the road model shares: points, diagnostics, the result of
// building a part from its table, and the error of a query outside the road.
//
// Conventions of the whole road model:
// - x is the northing, y the easting, metres. Azimuths are decimal degrees from
//   north (+x) clockwise towards east (+y), in [0, 360) wherever one is returned.
// - A curvature is signed: positive turns right (clockwise, the azimuth grows with
//   the station), negative turns left. A straight has curvature 0 and an infinite
//   radius; radii are returned as positive numbers (or +infinity) with the turn
//   given apart.
// - An offset is signed across the route, looking towards rising stations: right
//   positive, left negative. A skew angle is measured clockwise from the forward
//   tangent; 90 is square to the route.
// - Geometry runs on one continuous internal distance along the centre line, in
//   metres. It starts at the route's start station, so that on a route without
//   station equations the internal distance and the shown station are one number.
//   Shown stations pass through the station equations (stationing.h).
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cheheng::route {

struct Point {
    double x = 0; // northing
    double y = 0; // easting
    bool operator==(const Point&) const = default;
};

// Which table of a route a diagnostic is about.
enum class Table { Jd, Elements, Profile, Sections, Equations, Formation, Superelevation };

// A refusal or a warning found while a table is checked. `row` is the index into
// the table's rows (-1: the table as a whole) and `line` that row's own line or row
// number in its source file (0 when it has none), so that a reader can name the
// file, row and column, and the window can mark the cell. `text` is the Chinese
// message, naming the row by its own name where it has one (JD3, 变坡点2) and saying
// why; it carries no file name or line number.
struct Diagnostic {
    Table table = Table::Jd;
    int row = -1;
    int line = 0;
    std::string column; // the column header at fault ("R", "Ls1", "桩号"); empty: the row as a whole
    std::string text;
};

// A part built from its table: taken whole or refused. On refusal `value` is empty
// and `errors` says why; warnings may come with either.
template <class T> struct Built {
    std::optional<T> value;
    std::vector<Diagnostic> errors;
    std::vector<Diagnostic> warnings;
    bool ok() const { return value.has_value(); }
};

// A query that the route cannot answer: a station outside the route, a station
// that exists twice given without its zone, a point on no element. The message is
// Chinese and complete ("桩号 K9+100.000 在线路范围 K0+000.000～K5+234.567 之外").
class OutOfRoute : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace cheheng::route
