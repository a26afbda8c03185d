/*
 * Moves points between two geocentric systems by three shifts, three small rotations and a scale,
 * and estimates these seven values from common points. Whatever convention the caller uses, the
 * rotations are first turned into position-vector radians, so a single matrix form serves
 * everywhere and the sign appears only on the way in and out. The solver iterates Gauss–Newton
 * steps about the centroids through solveLinear, then converts its unknowns to the published
 * units. Geodetic coordinates pass through toGeocentric and fromGeocentric, each with the
 * ellipsoid of its own system.
 */
#include "seven_parameter.h"

#include <GeographicLib/Geocentric.hpp>
#include <array>
#include <cmath>

#include "projection.h"

namespace cheheng::geodesy {
namespace {

constexpr double kArcSecond = 3.14159265358979323846 / (180.0 * 3600.0);

using Matrix3 = std::array<std::array<double, 3>, 3>;

// The position-vector rotation of the angles (radians); the coordinate frame's is
// that of the angles with their signs turned.
Matrix3 rotation(double rx, double ry, double rz) {
    // The small-angle form, linear in the angles, without sines or cosines. It is not exactly
    // orthogonal, so its transpose is not its inverse. The solver's Jacobian is derived from this
    // very form and must change with it.
    return {{{1, -rz, ry}, {rz, 1, -rx}, {-ry, rx, 1}}};
}

struct Angles {
    double rx, ry, rz; // position vector, radians
};
Angles positionVectorAngles(const SevenParameters& p, RotationConvention c) {
    // The same rotation has opposite signs in the two conventions. Confusing them is not small: 1″
    // is about 4.85·10⁻⁶ rad, some 31 m at the Earth's radius, and a wrong sign doubles that.
    const double sign = c == RotationConvention::PositionVector ? 1 : -1;
    return {sign * p.rx * kArcSecond, sign * p.ry * kArcSecond, sign * p.rz * kArcSecond};
}

Geocentric times(const Matrix3& m, const Geocentric& v) {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Matrix3 inverse(const Matrix3& m) {
    // For a matrix from rotation() this is 1 + rx² + ry² + rz², so the division below cannot meet
    // a zero.
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Matrix3 out{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The cofactor of (j, i), from the rows and columns other than j and i.
            const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
            // Taking the indices in cyclic order gives each cofactor its sign, so no separate
            // (−1)^(i+j) is needed.
            out[i][j] = (m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0]) / det;
        }
    return out;
}

// Solves the n×n system a·x = b (a and b overwritten) by Gaussian elimination with
// partial pivoting; false where a pivot is negligible against the column's size.
template <std::size_t N> bool solveLinear(std::array<std::array<double, N>, N>& a, std::array<double, N>& b) {
    // Holds the largest entry of each column before elimination. The unknowns have different units
    // and their columns very different sizes, so a pivot is judged against its own column and not
    // against one fixed bound.
    std::array<double, N> size{};
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j < N; ++j)
            size[j] = std::max(size[j], std::abs(a[i][j]));
    for (std::size_t k = 0; k < N; ++k) {
        std::size_t pivot = k;
        for (std::size_t i = k + 1; i < N; ++i)
            if (std::abs(a[i][k]) > std::abs(a[pivot][k])) pivot = i;
        // Also false for a column of zeros, where both sides are 0, and for a NaN pivot.
        if (!(std::abs(a[pivot][k]) > 1e-12 * size[k])) return false;
        std::swap(a[k], a[pivot]);
        std::swap(b[k], b[pivot]);
        for (std::size_t i = k + 1; i < N; ++i) {
            const double f = a[i][k] / a[k][k];
            for (std::size_t j = k; j < N; ++j)
                a[i][j] -= f * a[k][j];
            b[i] -= f * b[k];
        }
    }
    // Back substitution from the last row up; the solution replaces b. The index is tested before
    // it is lowered, so the unsigned counter stops cleanly at 0.
    for (std::size_t k = N; k-- > 0;) {
        double s = b[k];
        for (std::size_t j = k + 1; j < N; ++j)
            s -= a[k][j] * b[j];
        b[k] = s / a[k][k];
    }
    return true;
}

} // namespace

Geocentric toGeocentric(const Ellipsoid& e, double latitude, double longitude, double height) {
    const GeographicLib::Geocentric g(e.a, e.flattening());
    Geocentric out;
    g.Forward(latitude, longitude, height, out.x, out.y, out.z);
    return out;
}

GeodeticPoint fromGeocentric(const Ellipsoid& e, const Geocentric& p) {
    const GeographicLib::Geocentric g(e.a, e.flattening());
    GeodeticPoint out;
    g.Reverse(p.x, p.y, p.z, out.latitude, out.longitude, out.height);
    return out;
}

std::string conventionName(RotationConvention c) {
    return c == RotationConvention::PositionVector ? "位置矢量（Position Vector）"
                                                   : "坐标框架（Coordinate Frame）";
}

std::optional<RotationConvention> conventionByName(const std::string& text) {
    std::string f;
    // Drops blanks, hyphens and underscores and lowers ASCII letters, so "Position-Vector" and
    // "position vector" compare equal. Chinese text passes unchanged.
    for (const char ch : text)
        if (ch != ' ' && ch != '-' && ch != '_')
            f += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    if (f == "pv" || f == "positionvector" || f == "位置矢量" || f == "1")
        return RotationConvention::PositionVector;
    if (f == "cf" || f == "coordinateframe" || f == "坐标框架" || f == "2")
        return RotationConvention::CoordinateFrame;
    return std::nullopt;
}

Geocentric applySevenParameter(const SevenParameters& p, RotationConvention c, const Geocentric& point) {
    const Angles r = positionVectorAngles(p, c);
    // The scale is stored as its departure from 1 in millionths: 1 ppm lengthens an Earth radius
    // by about 6.4 m.
    const double m = 1 + p.ppm * 1e-6;
    const Geocentric q = times(rotation(r.rx, r.ry, r.rz), point);
    return {p.tx + m * q.x, p.ty + m * q.y, p.tz + m * q.z};
}

Geocentric invertSevenParameter(const SevenParameters& p, RotationConvention c, const Geocentric& point) {
    const Angles r = positionVectorAngles(p, c);
    const double m = 1 + p.ppm * 1e-6;
    const Geocentric d{(point.x - p.tx) / m, (point.y - p.ty) / m, (point.z - p.tz) / m};
    // The true matrix inverse makes this undo applySevenParameter to rounding. With angles of 5″
    // the transpose would leave an error of up to some millimetres at the Earth's radius. Shift
    // and scale have to come off before the rotation.
    return times(inverse(rotation(r.rx, r.ry, r.rz)), d);
}

double Residual3::length() const {
    return std::sqrt(vx * vx + vy * vy + vz * vz);
}

SevenParameterSolution solveSevenParameter(const std::vector<CommonPoint3>& points, RotationConvention c) {
    if (points.size() < 3)
        throw GeodesyError("求七参数至少要三个公共点（现有 " + std::to_string(points.size()) + " 个）");
    const double n = static_cast<double>(points.size());
    Geocentric c1{}, c2{};
    // Geocentric coordinates run to millions of metres. Working about the centroids keeps the
    // normal equations well scaled and loosens the tie between shift and rotation.
    for (const CommonPoint3& p : points) {
        c1 = {c1.x + p.from.x / n, c1.y + p.from.y / n, c1.z + p.from.z / n};
        c2 = {c2.x + p.to.x / n, c2.y + p.to.y / n, c2.z + p.to.z / n};
    }
    // Unknowns: U (the centroid's image less the target centroid), s, and the
    // position-vector angles; about the centroids the model is
    //   X′ − c2 = U + (1 + s)·R·(X − c1),  and then T = c2 + U − (1 + s)·R·c1.
    std::array<double, 7> u{}; // Ux, Uy, Uz, s, rx, ry, rz
    SevenParameterSolution out;
    out.convention = c;
    for (int iteration = 1; iteration <= 20; ++iteration) {
        // Scale and angles multiply each other in the model, so it is not linear and the equations
        // are built anew around the current values in each round.
        std::array<std::array<double, 7>, 7> normal{};
        std::array<double, 7> rhs{};
        const Matrix3 rot = rotation(u[4], u[5], u[6]);
        const double m = 1 + u[3];
        for (const CommonPoint3& p : points) {
            const Geocentric d{p.from.x - c1.x, p.from.y - c1.y, p.from.z - c1.z};
            const Geocentric rd = times(rot, d);
            const double given[3] = {p.to.x - c2.x, p.to.y - c2.y, p.to.z - c2.z};
            // The image of the point under the current unknowns; what is left against the given
            // position drives the correction.
            const double model[3] = {u[0] + m * rd.x, u[1] + m * rd.y, u[2] + m * rd.z};
            // Rows of the Jacobian: ∂/∂U = I, ∂/∂s = R·d, ∂/∂r = (1 + s)·∂R/∂r·d.
            const double jacobian[3][7] = {{1, 0, 0, rd.x, 0, m * d.z, -m * d.y},
                                           {0, 1, 0, rd.y, -m * d.z, 0, m * d.x},
                                           {0, 0, 1, rd.z, m * d.y, -m * d.x, 0}};
            for (int row = 0; row < 3; ++row) {
                const double misfit = given[row] - model[row];
                for (int i = 0; i < 7; ++i) {
                    // Adds one coordinate equation to JᵀJ and Jᵀ·misfit, so all points and axes
                    // carry equal weight.
                    rhs[i] += jacobian[row][i] * misfit;
                    for (int j = 0; j < 7; ++j)
                        normal[i][j] += jacobian[row][i] * jacobian[row][j];
                }
            }
        }
        // On success rhs no longer holds the right-hand side but the corrections. It fails for
        // collinear points because a turn about their common line moves none of them.
        if (!solveLinear(normal, rhs))
            throw GeodesyError("公共点分布不足以确定七参数（点都在一条直线上或重合）");
        double step = 0;
        for (int i = 0; i < 7; ++i) {
            u[i] += rhs[i];
            // A metre counts as 10⁻⁷, about the angle it spans at the Earth's radius. The bound of
            // 10⁻¹⁴ below thus asks for shifts settled to 10⁻⁷ m and for scale and angles settled
            // to 10⁻¹⁴.
            step = std::max(step, std::abs(i < 3 ? rhs[i] * 1e-7 : rhs[i])); // metres against radians
        }
        // Counts the round that has just been applied, including the last one that only confirms
        // convergence.
        out.iterations = iteration;
        if (step < 1e-14) break;
    }
    const Matrix3 rot = rotation(u[4], u[5], u[6]);
    const double m = 1 + u[3];
    const Geocentric rc = times(rot, c1);
    const double sign = c == RotationConvention::PositionVector ? 1 : -1;
    SevenParameters& q = out.parameters;
    // Brings the shift from the centroids back to the geocentric origin. It uses the same rotation
    // and scale as the fit, so applySevenParameter with these values reproduces the fitted points.
    q.tx = c2.x + u[0] - m * rc.x;
    q.ty = c2.y + u[1] - m * rc.y;
    q.tz = c2.z + u[2] - m * rc.z;
    q.ppm = u[3] * 1e6;
    // The unknowns are position-vector radians. The division gives arc seconds and the sign gives
    // the convention asked for, the reverse of positionVectorAngles.
    q.rx = sign * u[4] / kArcSecond;
    q.ry = sign * u[5] / kArcSecond;
    q.rz = sign * u[6] / kArcSecond;
    double squares = 0;
    for (const CommonPoint3& p : points) {
        const Geocentric d{p.from.x - c1.x, p.from.y - c1.y, p.from.z - c1.z};
        const Geocentric rd = times(rot, d);
        // Transformed less given, from the centred form, so that no digits are lost in subtracting
        // coordinates of millions of metres.
        Residual3 r{p.name, u[0] + m * rd.x - (p.to.x - c2.x), u[1] + m * rd.y - (p.to.y - c2.y),
                    u[2] + m * rd.z - (p.to.z - c2.z)};
        squares += r.vx * r.vx + r.vy * r.vy + r.vz * r.vz;
        out.residuals.push_back(std::move(r));
    }
    // Three equations a point less seven unknowns. With the minimum of three points the divisor is
    // 9 − 7 = 2, so it cannot reach 0.
    out.sigma = std::sqrt(squares / (3 * n - 7));
    return out;
}

} // namespace cheheng::geodesy
