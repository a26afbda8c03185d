// The line-element commands and the route agree on the same element, to the
// accuracy the commands' integrator allows. That integrator (integrateElement) is
// five-point Gauss–Legendre over the whole distance, with its constants cut to ten
// decimals, and it writes a straight end as radius 1E10. Against the exact
// element, at a distance z along it, that leaves:
// - the weights summing to 0.9999999998: a point short by 2e-10·z along its chord;
// - the curvature 1e-10 of a "straight" end: up to 1e-10·z²/2 square to the route,
//   and 1e-10·z radians of direction;
// - the quadrature itself: z·Δθ^10·3.9e-13 for a turn Δθ, below 4e-11·z for the
//   turns of at most 90° used here.
// The test holds each point to 1.5 times that sum, plus 1e-9 m of rounding.
#include <gtest/gtest.h>

#include <cmath>

#include "line_element/element.h"
#include "route/alignment.h"

namespace cheheng {
namespace {

constexpr double kStraight = 1E10; // as the commands write a straight end

struct Case {
    const char* what;
    double length, r0, r1;
    int turn;
};

TEST(LineElementAgreement, TheCommandsIntegratorAndTheRouteGiveTheSamePoints) {
    const Case cases[] = {
        {"straight", 300, kStraight, kStraight, 0},
        {"arc right", 300, 250, 250, 1},
        {"arc left", 500, 400, 400, -1},
        {"transition from a straight, right", 150, kStraight, 300, 1},
        {"transition to a straight, left", 200, 600, kStraight, -1},
        {"ovoid, right", 250, 1000, 300, 1},
        {"ovoid, left", 180, 250, 700, -1},
    };
    const Point start{2500000.123, 400000.456};
    const double azimuth = 123.456789;
    double worstRatio = 0;
    for (const Case& c : cases) {
        route::ElementTable t;
        t.rows.push_back({route::StationValue{0, 0}, route::Point{start.x, start.y}, azimuth, c.length, c.r0,
                          c.r1, c.turn, 0});
        const route::Built<route::Alignment> built = route::Alignment::fromElements(t, route::Stationing());
        ASSERT_TRUE(built.ok()) << c.what;
        const route::Alignment& plan = *built.value;
        const Element command{start, azimuth, static_cast<double>(c.turn), c.r0,
                              curvatureRate(0, c.length, c.r0, c.r1)};
        const bool straightEnd = c.r0 == kStraight || c.r1 == kStraight;
        for (int i = 1; i <= 10; ++i) {
            const double z = c.length * i / 10;
            for (double skew : {90.0, 70.0}) {
                for (double offset : {0.0, -20.0, 15.0}) {
                    const OffsetPoint expected = integrateElement(command, z, skew, offset);
                    const route::PlanPoint got = plan.at(z, offset, skew);
                    const double allowed =
                        1.5 * (2e-10 * z + (straightEnd ? 1e-10 * z * z / 2 : 0) + 4e-11 * z) +
                        (straightEnd ? 1e-10 * z * std::abs(offset) : 0) + 1e-9;
                    const double gap =
                        std::hypot(got.point.x - expected.point.x, got.point.y - expected.point.y);
                    EXPECT_LE(gap, allowed)
                        << c.what << " z=" << z << " skew=" << skew << " offset=" << offset;
                    worstRatio = std::max(worstRatio, gap / allowed);
                    const double direction = std::remainder(got.azimuth + skew - expected.direction, 360.0);
                    const double allowedDegrees =
                        (straightEnd ? 1e-10 * z : 0) * 180 / 3.14159265358979 + 1e-9;
                    EXPECT_LE(std::abs(direction), allowedDegrees) << c.what << " z=" << z;
                }
            }
        }
    }
    std::printf("largest gap as a share of what the commands' integrator allows: %.3f\n", worstRatio);
}

} // namespace
} // namespace cheheng
