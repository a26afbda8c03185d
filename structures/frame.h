#pragma once
// A structure's frame on the ground: where a point given by d1 and d2 (structure.h)
// lies, from the axis point (X′, Y′), the route's tangent azimuth α at the station
// and the skew β (x north, y east, azimuths clockwise from north):
//
//   斜交斜做 (the structure a parallelogram, its lines across the axis laid along the
//   route's tangent; d2 is the square distance between the lines parallel to the
//   axis):
//     X = X′ + d2·cos α / sin β + d1·cos(α + β)
//     Y = Y′ + d2·sin α / sin β + d1·sin(α + β)
//   斜交正做 (a rectangle square to its own axis):
//     X = X′ + d2·sin(α + β) + d1·cos(α + β)
//     Y = Y′ − d2·cos(α + β) + d1·sin(α + β)
//   径向: the square form with β = 90, the axis along the normal at the station.
//
// The two skew forms agree at β = 90 and differ otherwise. Degrees become radians
// by the full-precision π.
#include "route/route.h"
#include "structure.h"

namespace cheheng::structures {

class Frame {
  public:
    // `tangent` α and `skew` β in degrees; a radial frame takes β = 90 whatever is
    // given.
    Frame(route::Point axisPoint, double tangent, double skew, Layout layout);

    // The frame of a structure on a route: the axis point at the structure's
    // station and offset (along the axis), α the tangent there. Throws
    // route::OutOfRoute for a station the route does not hold.
    static Frame on(const route::Route& route, const Structure& structure);

    route::Point place(FramePoint p) const;

    route::Point axisPoint() const { return axis_; }
    double tangent() const { return tangent_; }
    double skew() const { return skew_; }
    Layout layout() const { return layout_; }
    // The axis's azimuth towards +d1, α + β, in [0, 360).
    double axisAzimuth() const;
    // The azimuth of the lines across the axis towards +d2: α for 斜交斜做,
    // α + β − 90 for the square forms; in [0, 360).
    double acrossAzimuth() const;

  private:
    route::Point axis_;
    double tangent_ = 0, skew_ = 90;
    Layout layout_ = Layout::Square;
};

} // namespace cheheng::structures
