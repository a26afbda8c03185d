#pragma once
// The 4-parameter (plane similarity) transformation between two plane systems:
//   x′ = x0 + m·(x·cos θ − y·sin θ),   y′ = y0 + m·(x·sin θ + y·cos θ)
// with θ turning from north (+x) towards east (+y), clockwise on a map (the
// convention of LocalGrid, coordinate_system.h). Solved by least squares from two
// or more common points.
#include <string>
#include <vector>

#include "coordinate_system.h"

namespace cheheng::geodesy {

struct PlaneXY {
    double x = 0, y = 0;
};

// A point in both systems.
struct CommonPoint2 {
    std::string name;
    PlaneXY from, to;
};

// x, y → x′, y′.
PlaneXY applyFourParameter(const LocalGrid& p, PlaneXY point);
// x′, y′ → x, y.
PlaneXY invertFourParameter(const LocalGrid& p, PlaneXY point);

struct Residual2 {
    std::string name;
    double vx = 0, vy = 0; // transformed − given, metres
    double length() const;
};

struct FourParameterSolution {
    LocalGrid parameters;
    std::vector<Residual2> residuals; // one per common point, in their order
    // √(Σv²/(2n − 4)), metres; 0 with two points, which the solution fits exactly.
    double sigma = 0;
};

// Least squares over the common points (taken about their centroids, so that
// coordinates of millions of metres lose no digits). Throws GeodesyError (a
// std::runtime_error) for fewer than two points or points that all coincide.
FourParameterSolution solveFourParameter(const std::vector<CommonPoint2>& points);

// "x′ = x0 + m·(x·cos θ − y·sin θ)，y′ = y0 + m·(x·sin θ + y·cos θ)，θ 自北向东（顺时针）为正".
std::string fourParameterForm();

} // namespace cheheng::geodesy
