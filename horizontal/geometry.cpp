#include "geometry.h"

#include <cmath>

#include "store/params.h"

namespace cheheng {

std::optional<double> lineAzimuth(double x0, double y0, double x1, double y1) {
    if (y0 < y1) return 90 - (std::atan((x0 - x1) / (y0 - y1)) / kPi) * 180;
    if (y0 > y1) return 270 - (std::atan((x0 - x1) / (y0 - y1)) / kPi) * 180;
    if (x0 < x1) return 0.0;
    if (x0 > x1) return 180.0;
    return std::nullopt;
}

} // namespace cheheng
