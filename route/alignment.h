#pragma once
// The plan of a route: one sequence of elements along which the curvature varies
// linearly with the length (straight and circular arc are the special cases, a
// transition is the true clothoid, from any radius to any other: ovoid elements
// too). Built once from a JD table or an element table, checked whole, and then
// only answering questions. Distances here are internal distances (types.h).
//
// Positions: a straight or an arc in closed form (the chord 2·sin(κh/2)/κ at the
// mean direction), a transition by Gauss–Legendre quadrature of 8 nodes on equal
// panels across which the tangent turns at most 0.5 rad, from poses kept at the
// panel boundaries; the quadrature error is of the order of 1e-28 of the length, so
// what is left is rounding: within 1e-9 m of the exact clothoid on elements up to
// 2,000 m and 180° of turn (the tests measure it against an independent
// integration). Angles inside run on radians of the full-precision π.
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "box_tree.h"
#include "clothoid.h"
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
    // Index of the table row it comes from. JD table: the JD of a curve's elements;
    // for a straight, the row it leaves from (BP or the JD before it).
    int row = -1;

    ElementKind kind() const;
    double end() const { return start + length; }
};

// A named point of the plan: BP, EP, and for each curve ZH, HY, QZ, YH, HZ (ZY, QZ,
// YZ without transitions; ZY ... YH, HZ or ZH, HY ... YZ where only one side has a
// transition); element tables name their joins by the kinds they join (ZH, HY, YH,
// HZ, ZY, YZ; GQ where two arcs or two transitions meet; none between straights).
struct KeyPoint {
    std::string name;  // "ZH", "BP", ...
    std::string owner; // the JD it belongs to ("JD3"), empty where none
    double distance = 0;
    Point point;
    double azimuth = 0;
};

// The curve elements of one JD (交点法 only), as a design's 曲线表 lists them: one
// for each JD between BP and EP, in order; a JD without a curve (in line with its
// neighbours, R 0) has radius 0 and zero lengths.
struct CurveElements {
    std::string name; // "JD3"
    int row = -1;
    Point point;
    double distance = 0;   // the chained internal distance of the JD
    double deflection = 0; // 转角, degrees, positive right, negative left
    double radius = 0;
    double ls1 = 0, ls2 = 0;
    // Tangent lengths, from the exact clothoid's shift p and lengthening q (taken
    // from its end point, not the series): with d1 = R + p1, d2 = R + p2 and α the
    // deflection, T1 = q1 + (d2 − d1·cos α)/sin α, T2 = q2 + (d1 − d2·cos α)/sin α.
    double t1 = 0, t2 = 0;
    double length = 0;                         // L, the whole curve: R·(α − β1 − β2) + Ls1 + Ls2
    double external = 0;                       // E: from the JD to the circle, |JD − centre| − R
    double correction = 0;                     // J = T1 + T2 − L
    double shift1 = 0, shift2 = 0;             // p1, p2
    double lengthening1 = 0, lengthening2 = 0; // q1, q2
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
    // what the root search left (rounding of the coordinates, some 1e-10 m, where it
    // converged).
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
    std::vector<Foot> feet; // every foot on the route, nearest first
    // Set when the point lies beyond an end and no foot is nearer to it than that
    // end: feet is then empty, even where a bend far off has a square through it.
    std::optional<OutsideRoute> outside;
};

// What of an alignment is made (Alignment::fromElements).
enum class AlignmentParts { Whole, Elements };

class Alignment {
  public:
    // 交点法. Stations of the rows are shown stations, passed through `stationing`
    // (whose start station is BP's). Deflection and turning sense come from the
    // coordinates. Refused, naming the row (and the column at fault) and why: fewer
    // than two rows; a coordinate, station, R, Ls1 or Ls2 that is not a number, or a
    // negative R, Ls1 or Ls2; BP without a station, or one other than the
    // stationing's start; a curve on BP or EP; two successive rows at one point; a
    // route that turns back on itself at a JD (180°); curves that overlap (a
    // negative straight between them beyond 1 mm: both JDs and the overlap in
    // metres), also with BP or EP; Ls1 + Ls2 too long for the deflection (beyond
    // 1 mm of arc: within it, the transitions meet and there is no arc); a JD in
    // line with its neighbours (deflection under 1″) given a radius or a
    // transition; a JD that turns without a radius; given stations that do not
    // increase. Warned: a JD (or EP) whose given station differs from the chained
    // one by more than 0.01 m, how a typing error in a coordinate shows.
    // Stations chain as JD(i+1) = JD(i) + leg − J(i); where a negative straight of
    // less than 1 mm is taken as none, the next curve starts where the last ends,
    // and its key points lie up to 1 mm from the chained JD station's.
    static Built<Alignment> fromJdTable(const JdTable& table, const Stationing& stationing);

    // 线元法. A radius of 0, infinity, or kStraightRadiusFrom or more is a straight
    // end. Refused, naming the row (and the column): an empty table; a first row
    // without station, point or azimuth, or a station other than the stationing's
    // start; a value that is not a number; a length that is not positive; a
    // negative radius (the turn goes in its own column); a curve without a turn
    // (-1 or 1); an element winding more than 10 full circles; given stations
    // that do not increase. A row with its own start point and azimuth is laid out
    // from them; a row with its own station starts there when that lies within
    // 0.1 m of the chained station (beyond, it is warned as a typing error and the
    // chained station taken). Between elements of such rows the route may have a
    // gap or an angle break: at() keeps each element to its own length (a station
    // in a gap gives the element's end), locate() gives a point beside a break the
    // join as its foot. Warned, unless the table's joints are reported by its
    // source (jointsReported): a row's own start point or azimuth that differs from
    // the end chained from the row before by more than 2 mm (both are rounded to
    // the table's millimetre) or 1″; a station differing by more than 1 mm.
    //
    // With AlignmentParts::Elements only the elements are made (their panels, ends
    // and stations), not the key points' positions nor the index that locate()
    // searches: for a reader that builds the plan to check what it read against it
    // and passes on the table. Such an alignment answers elements(), endOf(), at()
    // and its distances; keyPoints() is empty and locate() must not be asked.
    static Built<Alignment> fromElements(const ElementTable& table, const Stationing& stationing,
                                         AlignmentParts parts = AlignmentParts::Whole);

    double startDistance() const;
    double endDistance() const;
    const Stationing& stationing() const;
    std::span<const Element> elements() const;
    std::span<const KeyPoint> keyPoints() const;   // in rising distance
    std::span<const CurveElements> curves() const; // empty for an element table

    // The element that holds a distance (one that starts there, at a join); a
    // binary search on the starts, not a scan. A distance within 1e-6 m beyond an
    // end is taken at the end (the rounding of summed lengths); further outside
    // [start, end] throws OutOfRoute.
    std::size_t elementAt(double distance) const;

    // The point at a distance, `offset` along the line at `skew` degrees clockwise
    // from the forward tangent (90: square, right positive). Throws OutOfRoute
    // outside [start, end] (as elementAt) or for a value that is not a number:
    // never an extrapolation. The message names the station and the route's range
    // in K-notation.
    PlanPoint at(double distance, double offset = 0, double skew = 90) const;

    // The centre-line point, azimuth and curvature at the end of one element (at()
    // at a join answers with the next element's start).
    PlanPoint endOf(std::size_t element) const;

    // Every foot of a point on the route, nearest first (by |offset|; hairpins and
    // loops give more than one; both the nearest and the farthest point of a bend
    // from the point are feet); through a spatial index, so that the cost grows
    // with the elements near the point, not with the route. Feet further than
    // `reach` metres from the point are left out unless there is no other, in which
    // case the reach is widened until one is found or the whole route is searched.
    // With a `skew` other than 90 the feet are those of offset lines at that angle
    // clockwise from the forward tangent, as `at` lays them out. Throws OutOfRoute
    // for coordinates that are not numbers and for a skew within 0.1° of the
    // tangent (there the offset line runs along the route and has no foot).
    //
    // Each element is cut into pieces turning at most 0.5 rad; on each piece near
    // enough, a sign change of the point's distance from the offset line brackets a
    // foot, and a change of sign of its derivative where the distance keeps its
    // sign is searched for a pair. A bracket is closed by Newton's method kept
    // inside it by bisection, at most 100 steps; the residual is reported.
    Feet locate(Point p, double reach = 1000, double skew = 90) const;

  private:
    // The geometry of one element beyond its public description: directions in
    // radians, the curvature rate, and where its panels lie in `panels_`.
    struct Shape {
        double theta = 0; // start direction, radians
        double k0 = 0;    // start curvature
        double rate = 0;  // curvature change per metre
        double step = 0;  // panel length
        std::size_t firstPanel = 0, panelCount = 0;
    };

    Alignment() = default;
    void addElement(Element element, const detail::Pose& startPose);
    void finish(); // key points' positions, the spatial index
    detail::Pose poseAt(std::size_t element, double along) const;
    detail::Pose endPose(std::size_t element) const;
    std::string rangeText() const;
    void feetOn(std::size_t element, Point p, double reach, double skewRad, std::vector<Foot>& out) const;
    // What the index knows of the elements under one of its nodes, so that a node
    // holding no foot of a point is passed over whole.
    struct Stretch {
        detail::Pose start, end;                                   // of its first element, of its last
        double cosStart = 1, sinStart = 0, cosEnd = 1, sinEnd = 0; // of their directions
        double kLow = 0, kHigh = 0;                                // the least and greatest curvature, signed
        double length = 0;                                         // of its elements together
        double gaps = 0, breaks = 0; // at the joins within it: metres, radians (absolute)
    };
    bool holdsNoFoot(const Stretch& s, const detail::Box& box, Point p, double sinSkew, double cosSkew) const;
    void addKey(std::string name, std::string owner, double distance);

    Stationing stationing_;
    std::vector<Element> elements_;
    std::vector<double> starts_; // elements_[k].start, searched by elementAt
    std::vector<Shape> shapes_;
    std::vector<detail::Pose> panels_; // each element's panel boundaries, panelCount + 1 poses
    std::vector<KeyPoint> keys_;
    std::vector<CurveElements> curves_;
    detail::BoxTree index_;                       // one box per element
    std::vector<std::vector<Stretch>> stretches_; // beside each node of index_, level by level
};

} // namespace cheheng::route
