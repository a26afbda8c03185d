/*
 * Carries a structure's d1, d2 coordinates onto the ground from an axis point, a tangent and a
 * skew fixed when the frame is built; on takes the point and tangent from the route.
 */
#include "frame.h"

#include <cmath>

namespace cheheng::structures {
namespace {

constexpr double kDegree = 3.14159265358979323846 / 180;

double reduced(double degrees) {
    double a = std::fmod(degrees, 360.0);
    if (a < 0) a += 360;
    // A tiny negative remainder plus 360 can round to exactly 360, which has to become 0 to stay
    // below the upper bound.
    return a == 360 ? 0 : a;
}

} // namespace

Frame::Frame(route::Point axisPoint, double tangent, double skew, Layout layout)
    : axis_(axisPoint), tangent_(tangent), skew_(layout == Layout::Radial ? 90 : skew), layout_(layout) {}

Frame Frame::on(const route::Route& route, const Structure& structure) {
    // The route query takes the skew too, so a radial structure needs its 90 here, before the
    // constructor forces it.
    const double skew = structure.layout == Layout::Radial ? 90 : structure.skew;
    const route::RoutePoint at = route.at(structure.station, structure.offset, skew);
    return Frame(at.plan.point, at.plan.azimuth, skew, structure.layout);
}

route::Point Frame::place(FramePoint p) const {
    const double a = tangent_ * kDegree;
    const double b = skew_ * kDegree;
    if (layout_ == Layout::Skewed)
        return {axis_.x + p.d2 * std::cos(a) / std::sin(b) + p.d1 * std::cos(a + b),
                axis_.y + p.d2 * std::sin(a) / std::sin(b) + p.d1 * std::sin(a + b)};
    return {axis_.x + p.d2 * std::sin(a + b) + p.d1 * std::cos(a + b),
            axis_.y - p.d2 * std::cos(a + b) + p.d1 * std::sin(a + b)};
}

double Frame::axisAzimuth() const {
    return reduced(tangent_ + skew_);
}

double Frame::acrossAzimuth() const {
    return layout_ == Layout::Skewed ? reduced(tangent_) : reduced(tangent_ + skew_ - 90);
}

} // namespace cheheng::structures
