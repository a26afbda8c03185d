// 4- and 7-parameter transformations and geocentric coordinates.
#include <gtest/gtest.h>

#include <cmath>

#include "geodesy/four_parameter.h"
#include "geodesy/projection.h"
#include "geodesy/seven_parameter.h"

namespace cheheng::geodesy {
namespace {

constexpr double kDeg = 3.14159265358979323846 / 180;
constexpr double kArcSecond = kDeg / 3600;

// Control points of a road's network, 6-decimal coordinates a few km apart.
const PlaneXY kControl[] = {{3381234.567891, 500123.456789},
                            {3382987.001234, 503456.789012},
                            {3379876.543210, 506001.234567},
                            {3384321.987654, 498765.432101},
                            {3380555.123456, 502222.222222}};

// Points made with known parameters, written out by hand from the form
// x′ = x0 + m(x cos θ − y sin θ), y′ = y0 + m(x sin θ + y cos θ).
std::vector<CommonPoint2> madeWith(double x0, double y0, double thetaDeg, double m) {
    std::vector<CommonPoint2> out;
    const double c = std::cos(thetaDeg * kDeg), s = std::sin(thetaDeg * kDeg);
    int i = 0;
    for (const PlaneXY& p : kControl)
        out.push_back(
            {"K" + std::to_string(++i), p, {x0 + m * (p.x * c - p.y * s), y0 + m * (p.x * s + p.y * c)}});
    return out;
}

TEST(FourParameter, RecoversKnownParametersAndShowsAMovedPoint) {
    const double x0 = -1234.5678, y0 = 2345.6789, theta = 0.0123456, m = 1 + 15.7e-6;
    std::vector<CommonPoint2> points = madeWith(x0, y0, theta, m);
    const FourParameterSolution exact = solveFourParameter(points);
    EXPECT_NEAR(exact.parameters.x0, x0, 1e-4);
    EXPECT_NEAR(exact.parameters.y0, y0, 1e-4);
    EXPECT_NEAR(exact.parameters.rotationDeg, theta, 1e-10);
    EXPECT_NEAR(exact.parameters.scale, m, 1e-12);
    for (const Residual2& r : exact.residuals)
        EXPECT_LT(r.length(), 1e-6) << r.name;
    // Applied to a point of the network, the solution gives the point made with
    // the parameters; the inverse takes it back.
    const PlaneXY q = applyFourParameter(exact.parameters, kControl[2]);
    EXPECT_NEAR(q.x, points[2].to.x, 1e-6);
    EXPECT_NEAR(q.y, points[2].to.y, 1e-6);
    const PlaneXY back = invertFourParameter(exact.parameters, q);
    EXPECT_NEAR(back.x, kControl[2].x, 1e-6);
    EXPECT_NEAR(back.y, kControl[2].y, 1e-6);

    // K3 moved by 5 cm to the east in the target system: its residual is the
    // largest, against the move and smaller than it (the fit takes a share); the
    // residuals sum to zero, as the translations' normal equations require.
    points[2].to.y += 0.05;
    const FourParameterSolution moved = solveFourParameter(points);
    std::size_t worst = 0;
    double sumX = 0, sumY = 0;
    for (std::size_t i = 0; i < moved.residuals.size(); ++i) {
        if (moved.residuals[i].length() > moved.residuals[worst].length()) worst = i;
        sumX += moved.residuals[i].vx;
        sumY += moved.residuals[i].vy;
    }
    EXPECT_EQ(moved.residuals[worst].name, "K3");
    EXPECT_LT(moved.residuals[2].vy, -0.01);
    EXPECT_LT(moved.residuals[2].length(), 0.05);
    EXPECT_NEAR(sumX, 0, 1e-8); // the centroids of 6-decimal millions carry 1e-9
    EXPECT_NEAR(sumY, 0, 1e-8);
    EXPECT_GT(moved.sigma, 0.01);
}

TEST(FourParameter, TurnsClockwiseFromNorth) {
    // θ = 90°: north (+x) becomes east (+y), as an azimuth of 0° becomes 90°.
    const PlaneXY east = applyFourParameter({0, 0, 90, 1}, {1, 0});
    EXPECT_NEAR(east.x, 0, 1e-15);
    EXPECT_NEAR(east.y, 1, 1e-15);
    // Two points fit exactly; fewer, or points in one place, are refused.
    const FourParameterSolution two =
        solveFourParameter({{"A", {0, 0}, {10, 10}}, {"B", {0, 100}, {-90, 10}}});
    EXPECT_NEAR(two.parameters.rotationDeg, 90, 1e-12);
    EXPECT_NEAR(two.parameters.scale, 1, 1e-15);
    EXPECT_EQ(two.sigma, 0);
    EXPECT_THROW(solveFourParameter({{"A", {0, 0}, {1, 1}}}), GeodesyError);
    EXPECT_THROW(solveFourParameter({{"A", {5, 5}, {1, 1}}, {"B", {5, 5}, {2, 2}}}), GeodesyError);
}

// EPSG Guidance Note 7-2's example of the position-vector transformation (WGS 72 to
// WGS 84): tz = 4.5 m, rz = +0.554″, scale +0.219 ppm applied to X = 3 657 660.66,
// Y = 255 768.55, Z = 5 201 382.11; the note gives Y′ = 255 778.43, Z′ = 5 201 387.75.
// The same transformation in the coordinate-frame convention has rz = −0.554″.
// Written out with only rz and s: X′ = (1 + s)(X − rz·Y), Y′ = (1 + s)(rz·X + Y),
// Z′ = tz + (1 + s)·Z.
TEST(SevenParameter, BothConventionsOnThePublishedExample) {
    const Geocentric wgs72{3657660.66, 255768.55, 5201382.11};
    const SevenParameters pv{0, 0, 4.5, 0, 0, 0.554, 0.219};
    SevenParameters cf = pv;
    cf.rz = -0.554;
    const double rz = 0.554 * kArcSecond, m = 1 + 0.219e-6;
    const Geocentric byHand{m * (wgs72.x - rz * wgs72.y), m * (rz * wgs72.x + wgs72.y), 4.5 + m * wgs72.z};
    for (const auto& [p, c] : {std::pair{pv, RotationConvention::PositionVector},
                               std::pair{cf, RotationConvention::CoordinateFrame}}) {
        const Geocentric got = applySevenParameter(p, c, wgs72);
        EXPECT_NEAR(got.x, byHand.x, 1e-6) << conventionName(c);
        EXPECT_NEAR(got.y, byHand.y, 1e-6) << conventionName(c);
        EXPECT_NEAR(got.z, byHand.z, 1e-6) << conventionName(c);
        EXPECT_NEAR(got.y, 255778.43, 0.005) << conventionName(c);
        EXPECT_NEAR(got.z, 5201387.75, 0.005) << conventionName(c);
        const Geocentric back = invertSevenParameter(p, c, got);
        EXPECT_NEAR(back.x, wgs72.x, 1e-8);
        EXPECT_NEAR(back.y, wgs72.y, 1e-8);
        EXPECT_NEAR(back.z, wgs72.z, 1e-8);
    }
    // The position-vector parameters taken in the wrong convention turn the other
    // way: the point lands 2·rz·√(X² + Y²) ≈ 19.7 m away, along the parallel.
    const Geocentric right = applySevenParameter(pv, RotationConvention::PositionVector, wgs72);
    const Geocentric wrong = applySevenParameter(pv, RotationConvention::CoordinateFrame, wgs72);
    const double expected = 2 * 0.554 * kArcSecond * std::hypot(wgs72.x, wgs72.y) * (1 + 0.219e-6);
    EXPECT_NEAR(std::hypot(right.x - wrong.x, right.y - wrong.y), expected, 1e-6);
    EXPECT_NEAR(expected, 19.7, 0.05);
    EXPECT_NEAR(right.z - wrong.z, 0, 1e-9);
}

// Common points made with known parameters (Beijing 1954-like geocentric offsets
// and rotations of arc seconds) are solved back in each convention; a point moved
// shows in the residuals.
TEST(SevenParameter, SolveRecoversKnownParameters) {
    const Ellipsoid krassovsky{"", 6378245, 298.3};
    const SevenParameters known{-15.415, 157.025, 94.74, 1.465, -0.312, 0.08, -0.745};
    std::vector<Geocentric> from;
    for (const auto& [b, l] : {std::pair{30.01, 114.02}, {30.09, 114.11}, {30.05, 114.2}, {29.97, 114.15}})
        from.push_back(toGeocentric(krassovsky, b, l, 20 + b));
    for (const RotationConvention c :
         {RotationConvention::PositionVector, RotationConvention::CoordinateFrame}) {
        std::vector<CommonPoint3> points;
        for (std::size_t i = 0; i < from.size(); ++i)
            points.push_back({"P" + std::to_string(i + 1), from[i], applySevenParameter(known, c, from[i])});
        const SevenParameterSolution s = solveSevenParameter(points, c);
        EXPECT_EQ(s.convention, c);
        // A network of 10 km leaves translation and rotation nearly collinear: the
        // parameters come back to their noise, the points to 0.1 mm.
        EXPECT_NEAR(s.parameters.rx, known.rx, 1e-4);
        EXPECT_NEAR(s.parameters.ry, known.ry, 1e-4);
        EXPECT_NEAR(s.parameters.rz, known.rz, 1e-4);
        EXPECT_NEAR(s.parameters.ppm, known.ppm, 1e-4);
        EXPECT_NEAR(s.parameters.tx, known.tx, 0.01);
        for (const Residual3& r : s.residuals)
            EXPECT_LT(r.length(), 1e-4) << r.name;
        const Geocentric q = applySevenParameter(s.parameters, c, from[1]);
        EXPECT_NEAR(q.x, points[1].to.x, 1e-4);
        EXPECT_NEAR(q.z, points[1].to.z, 1e-4);

        points[3].to.z += 0.05;
        const SevenParameterSolution moved = solveSevenParameter(points, c);
        EXPECT_GT(moved.residuals[3].length(), moved.residuals[0].length());
        EXPECT_GT(moved.sigma, 0.005);
    }
    // Three points on one line leave the rotation about it undetermined.
    std::vector<CommonPoint3> line;
    for (int i = 0; i < 3; ++i) {
        const Geocentric p{3e6 + 1000.0 * i, 4e6 + 2000.0 * i, 3.5e6 + 500.0 * i};
        line.push_back({"L", p, p});
    }
    EXPECT_THROW(solveSevenParameter(line, RotationConvention::PositionVector), GeodesyError);
    EXPECT_THROW(solveSevenParameter({line[0], line[1]}, RotationConvention::PositionVector), GeodesyError);
}

// B, L, H → X, Y, Z by the closed form X = (N + H)cos B cos L, Y = (N + H)cos B sin L,
// Z = (N(1 − e²) + H) sin B, written here; and back.
TEST(Geocentric, ClosedFormAndBack) {
    const Ellipsoid e{"CGCS2000", 6378137, 298.257222101};
    const double f = 1 / e.inverseFlattening, e2 = f * (2 - f);
    for (const auto& [b, l, h] :
         {std::tuple{30.5, 114.25, 35.123}, {-33.9, 151.2, 1000.0}, {89.9, 10.0, -20.0}}) {
        const double br = b * kDeg, lr = l * kDeg;
        const double n = e.a / std::sqrt(1 - e2 * std::sin(br) * std::sin(br));
        const Geocentric g = toGeocentric(e, b, l, h);
        EXPECT_NEAR(g.x, (n + h) * std::cos(br) * std::cos(lr), 1e-6);
        EXPECT_NEAR(g.y, (n + h) * std::cos(br) * std::sin(lr), 1e-6);
        EXPECT_NEAR(g.z, (n * (1 - e2) + h) * std::sin(br), 1e-6);
        const GeodeticPoint back = fromGeocentric(e, g);
        EXPECT_NEAR(back.latitude, b, 1e-11);
        EXPECT_NEAR(back.longitude, l, 1e-11);
        EXPECT_NEAR(back.height, h, 1e-6);
    }
}

} // namespace
} // namespace cheheng::geodesy
