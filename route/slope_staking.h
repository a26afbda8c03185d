#pragma once
// Slope staking on the whole route (边坡放样): for a rod held on the ground beside
// the road, where the design side slope meets the ground, and how far the rod is
// from there.
//
// The side slope of each side leaves the formation at its edge (the hinge: the
// cross-section's width on that side, or on a route with a template its 路基边缘,
// widened and superelevated, at the design elevation of the edge) and
// runs outward at 1:m, falling where the ground lies below the hinge (fill, the
// side's fill ratio) and rising where it lies above (cut, the cut ratio). With the
// rod's measured elevation z and the hinge's elevation H, the slope meets the
// ground at the rod's elevation m·|H − z| beyond the hinge: the catch point, exact
// where the ground is level between rod and catch point, otherwise the next
// reading, taken where the rod is moved to, comes nearer (the iteration a
// surveyor does with the rod).
//
// Everything is taken at the rod's foot on the centre line, the nearest where the
// route passes the point more than once; the side is that of the rod's offset
// (right for an offset of 0).
#include <string>

#include "route.h"
#include "types.h"

namespace cheheng::route {

inline constexpr double kSlopeTolerance = 0.05; // metres, how near the rod counts as at the catch point

enum class Side { Left, Right };
enum class SlopeKind {
    Fill, // 填方: the ground below the hinge, the slope falls outward to its toe (坡脚)
    Cut   // 挖方: the ground above the hinge, the slope rises outward to its top (坡口)
};

struct SlopeStake {
    Point rod;
    double measured = 0;  // the rod's elevation
    double distance = 0;  // of the rod's foot
    StationValue station; // of the rod's foot
    double offset = 0;    // of the rod, signed (left negative)
    Side side = Side::Right;
    double hingeOffset = 0;    // signed: minus the left width, or the right width
    Point hinge;               // at the rod's station
    double hingeElevation = 0; // H
    double fillCut = 0;        // H − z: positive a fill, negative a cut
    SlopeKind kind = SlopeKind::Fill;
    double ratio = 0;       // m of the slope in force (0 where H = z and none is given)
    double catchOffset = 0; // signed: hingeOffset ± m·|H − z|
    Point catchPoint;       // at the rod's station
    double move = 0;        // |catchOffset| − |offset|: positive outward, negative inward
    // The design surface at the rod's offset: the formation within the hinge, the
    // slope in force beyond it, so that designAtRod − z is the fill (+) or cut (−)
    // at the rod itself.
    double designAtRod = 0;
    bool withinTolerance = false; // |move| ≤ the tolerance
    // In Chinese, what to do: "已到坡脚：离坡脚 0.032 m，在限差 0.050 m 之内",
    // "未到坡脚：向外移 1.200 m 再测", "已过坡口：向内移 0.800 m 再测", ...
    std::string message;
};

// The slope stake of a rod at `rod` reading `measured`. Throws OutOfRoute, its
// message saying why, for a rod whose foot lies beyond the route's ends (the end
// named, and how far beyond) or that is near no element, and where the route
// cannot answer at the rod's station: no profile there, no cross-section (or
// before its first row), no slope ratio of the kind needed on that side; and for
// coordinates, elevation or tolerance that are not numbers (or a negative
// tolerance).
SlopeStake slopeStake(const Route& route, Point rod, double measured, double tolerance = kSlopeTolerance);

} // namespace cheheng::route
