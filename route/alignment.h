#pragma once
// The plan of a route: one sequence of elements along which the curvature varies
// linearly with the length (straight and circular arc are the special cases, a
// transition is the true clothoid, from any radius to any other: ovoid elements
// too). Built once from a JD table or an element table, checked whole, and then
// only answering questions. Distances here are internal distances (types.h).
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "stationing.h"
#include "tables.h"
#include "types.h"

namespace cheheng::route {

enum class ElementKind { Straight, Arc, Transition };

struct Element {
    double start = 0;          // internal distance at the start
    double length = 0;         // > 0
    Point origin;              // the start point
    double azimuth = 0;        // tangent azimuth at the start, degrees [0, 360)
    double startCurvature = 0; // signed (types.h), 1/m
    double endCurvature = 0;
    int row = -1; // index of the table row it comes from (the JD for a JD table)

    ElementKind kind() const;
    double end() const { return start + length; }
};

// A named point of the plan: BP, EP, and for each curve ZH, HY, QZ, YH, HZ (ZY, QZ,
// YZ without transitions); element tables name their joins by the kinds they join
// (ZH, HY, YH, HZ, ZY, YZ; GQ where two arcs or two transitions meet).
struct KeyPoint {
    std::string name;  // "ZH", "BP", ...
    std::string owner; // the JD it belongs to ("JD3"), empty where none
    double distance = 0;
    Point point;
    double azimuth = 0;
};

// The curve elements of one JD (交点法 only), as a design's 曲线表 lists them.
struct CurveElements {
    std::string name; // "JD3"
    int row = -1;
    Point point;
    double distance = 0;   // the chained internal distance of the JD
    double deflection = 0; // 转角, degrees, positive right, negative left
    double radius = 0;
    double ls1 = 0, ls2 = 0;
    double t1 = 0, t2 = 0; // tangent lengths, from the exact clothoid's shift and lengthening
    double length = 0;     // L, the whole curve
    double external = 0;   // E
    double correction = 0; // J = T1 + T2 − L
};

// A point of the plan at a distance and an offset.
struct PlanPoint {
    Point point;          // the point at the offset (the centre-line point for offset 0)
    Point centre;         // the centre-line point at the distance
    double azimuth = 0;   // tangent azimuth at the distance, degrees [0, 360)
    double curvature = 0; // signed, 1/m
    std::size_t element = 0;
};

// A foot of a point on the centre line: the distance where the square from the
// centre line passes through the point, and the signed offset to it.
struct Foot {
    double distance = 0;
    double offset = 0; // right positive, along the offset line (square unless a skew is given)
    Point centre;      // the foot itself
    double azimuth = 0;
    std::size_t element = 0;
    // How far the point lies from the offset line through the foot found, metres:
    // what the root search left (below 1e-9 m where it converged).
    double residual = 0;
};

// A point whose foot lies beyond the ends: the nearer end and how far beyond it.
struct OutsideRoute {
    bool beforeStart = true; // false: beyond the end
    double distance = 0;     // the end's internal distance
    double beyond = 0;       // metres along the end tangent beyond the end, > 0
    double offset = 0;       // signed offset from the end tangent
};

struct Feet {
    std::vector<Foot> feet;              // every foot on the route, nearest first
    std::optional<OutsideRoute> outside; // set when there is no foot on the route
};

class Alignment {
  public:
    // 交点法. Stations of the rows are shown stations, passed through `stationing`
    // (whose start station is BP's). Refused, naming the row and why: fewer than two
    // rows, BP without a station, two JDs at one point, curves that overlap (a
    // negative straight between them beyond 1 mm: both JDs and the overlap in
    // metres), Ls1 + Ls2 too long for the deflection, a JD in line with its
    // neighbours given a radius, R <= 0 at a JD that turns, negative lengths.
    // Warned: a JD whose given station differs from the chained one by more than
    // 0.01 m (how a typing error in a coordinate shows).
    static Built<Alignment> fromJdTable(const JdTable& table, const Stationing& stationing);

    // 线元法. Refused, naming the row: a first row without station, point or
    // azimuth; a length that is not positive; a zero radius; a curve without a turn.
    // Warned: a row's own start point or azimuth that differs from the chained one
    // by more than 1 mm or 1″; a station differing by more than 1 mm.
    static Built<Alignment> fromElements(const ElementTable& table, const Stationing& stationing);

    double startDistance() const;
    double endDistance() const;
    std::span<const Element> elements() const;
    std::span<const KeyPoint> keyPoints() const;   // in rising distance
    std::span<const CurveElements> curves() const; // empty for an element table

    // The element that holds a distance (one that starts there, at a join); an index
    // by distance, not a scan. Throws OutOfRoute outside [start, end].
    std::size_t elementAt(double distance) const;

    // The point at a distance, `offset` along the line at `skew` degrees clockwise
    // from the forward tangent (90: square, right positive). Throws OutOfRoute
    // outside [start, end]: never an extrapolation. Positions are those of the
    // exact clothoid to within 0.01 mm for elements up to 2,000 m and 180° of turn.
    PlanPoint at(double distance, double offset = 0, double skew = 90) const;

    // Every foot of a point on the route, nearest first (hairpins and loops give
    // more than one); through a spatial index, so that the cost grows with the
    // elements near the point, not with the route. Feet further than `reach` metres
    // from the point are left out unless there is no other. With a `skew` other than
    // 90 the feet are those of offset lines at that angle clockwise from the forward
    // tangent, as `at` lays them out; a skew within 0.1° of the tangent (sin < 0.0017)
    // has no foot and is refused with OutOfRoute.
    Feet locate(Point p, double reach = 1000, double skew = 90) const;

  private:
    // The implementation's own: elements, key points, curves, the indexes.
};

} // namespace cheheng::route
