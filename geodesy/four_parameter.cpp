/*
 * Applies, inverts and estimates a plane similarity between two grids. The solver works on
 * coordinates taken about the two centroids, which separates the shift from rotation and scale,
 * and only at the end turns its result into the LocalGrid values that the other two functions
 * take. Rotation is kept in degrees in LocalGrid and in radians inside the formulas.
 */
#include "four_parameter.h"

#include <cmath>

#include "projection.h"

namespace cheheng::geodesy {
namespace {
constexpr double kDegree = 3.14159265358979323846 / 180;
} // namespace

PlaneXY applyFourParameter(const LocalGrid& p, PlaneXY q) {
    const double t = p.rotationDeg * kDegree;
    return {p.x0 + p.scale * (q.x * std::cos(t) - q.y * std::sin(t)),
            p.y0 + p.scale * (q.x * std::sin(t) + q.y * std::cos(t))};
}

PlaneXY invertFourParameter(const LocalGrid& p, PlaneXY q) {
    // The steps are undone backwards: shift, then scale, then the rotation by its transpose. The
    // scale must not be 0.
    const double t = p.rotationDeg * kDegree;
    const double dx = (q.x - p.x0) / p.scale, dy = (q.y - p.y0) / p.scale;
    return {dx * std::cos(t) + dy * std::sin(t), -dx * std::sin(t) + dy * std::cos(t)};
}

double Residual2::length() const {
    return std::hypot(vx, vy);
}

FourParameterSolution solveFourParameter(const std::vector<CommonPoint2>& points) {
    if (points.size() < 2)
        throw GeodesyError("求四参数至少要两个公共点（现有 " + std::to_string(points.size()) + " 个）");
    const double n = static_cast<double>(points.size());
    PlaneXY c{}, c2{};
    for (const CommonPoint2& p : points) {
        // Dividing each term by n keeps the running sum at the size of a coordinate.
        c.x += p.from.x / n;
        c.y += p.from.y / n;
        c2.x += p.to.x / n;
        c2.y += p.to.y / n;
    }
    // With u = m cos θ, v = m sin θ the model is linear: dx′ = u·dx − v·dy,
    // dy′ = v·dx + u·dy about the centroids, whose normal equations are diagonal.
    double sum = 0, su = 0, sv = 0;
    for (const CommonPoint2& p : points) {
        const double dx = p.from.x - c.x, dy = p.from.y - c.y;
        const double ex = p.to.x - c2.x, ey = p.to.y - c2.y;
        sum += dx * dx + dy * dy;
        // su and sv collect the parts of the target along and across the source. For (0,0)→(10,20)
        // and (100,0)→(10,120), sum = 5000, su = 0 and sv = 5000, so u = 0, v = 1: scale 1,
        // rotation 90°, x0 = 10, y0 = 20.
        su += dx * ex + dy * ey;
        sv += dx * ey - dy * ex;
    }
    // The bound is a mean squared distance of 10⁻⁶ m² from the centroid, that is 1 mm. Written
    // with a negation so that a NaN among the source coordinates is refused too.
    if (!(sum > 1e-6 * n)) throw GeodesyError("公共点都在同一处，不能求旋转和尺度");
    const double u = su / sum, v = sv / sum;
    FourParameterSolution out;
    LocalGrid& g = out.parameters;
    g.scale = std::hypot(u, v);
    // atan2 keeps the quadrant, so turns beyond 90° come out right, in −180° to 180°.
    g.rotationDeg = std::atan2(v, u) / kDegree;
    // The shift is what carries the source centroid onto the target centroid once rotation and
    // scale are applied.
    g.x0 = c2.x - (u * c.x - v * c.y);
    g.y0 = c2.y - (v * c.x + u * c.y);
    double squares = 0;
    for (const CommonPoint2& p : points) {
        // The residual from the centred form, where no large coordinate is lost.
        const double dx = p.from.x - c.x, dy = p.from.y - c.y;
        Residual2 r{p.name, (u * dx - v * dy) - (p.to.x - c2.x), (v * dx + u * dy) - (p.to.y - c2.y)};
        squares += r.vx * r.vx + r.vy * r.vy;
        out.residuals.push_back(std::move(r));
    }
    // Each point gives two equations and the model has four unknowns, so two points leave a
    // divisor of 0 and are handled apart. Three points leave 2.
    out.sigma = points.size() > 2 ? std::sqrt(squares / (2 * n - 4)) : 0;
    return out;
}

std::string fourParameterForm() {
    return "x′ = x0 + m·(x·cos θ − y·sin θ)，y′ = y0 + m·(x·sin θ + y·cos θ)，θ "
           "自北（+x）向东（+y）即顺时针为正";
}

} // namespace cheheng::geodesy
