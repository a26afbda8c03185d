#include <gtest/gtest.h>

#include <cmath>

#include "core/constants.h"
#include "core/number_text.h"
#include "line_element/element.h"

namespace cheheng {
namespace {

// A transition from a straight (radius 1E10) into radius 100 over 50 m, from the
// origin heading north.
const double kRate = curvatureRate(0, 50, 1e10, 100);

Element fromOrigin(double turn, double startRadius, double rate) {
    return {{0, 0}, 0, turn, startRadius, rate};
}

TEST(CurvatureRate, IsHalfTheChangeOfCurvaturePerMetre) {
    EXPECT_DOUBLE_EQ(kRate, 9.9999999e-05);
    EXPECT_EQ(curvatureRate(1050, 1000, 1e10, 100), kRate); // the length is |h - o|
    EXPECT_EQ(curvatureRate(0, 80, 250, 250), 0.0);
    EXPECT_DOUBLE_EQ(curvatureRate(0, 100, 800, 300), (1.0 / 300 - 1.0 / 800) / 200);
}

struct IntegratorCase {
    const char* what;
    Element element;
    double z, offset;
    const char *f, *x, *y; // as the log would show them
};

TEST(IntegrateElement, GivesEveryKindOfElement) {
    const IntegratorCase cases[] = {
        {"straight", fromOrigin(0, 1e10, 0), 100, 0, "90.000", "100.000", "0.000"},
        {"arc to the right", fromOrigin(1, 100, 0), 50, 0, "118.648", "47.943", "12.242"},
        {"transition", fromOrigin(1, 1e10, kRate), 50, 0, "104.324", "49.688", "4.148"},
        {"transition, offset right", fromOrigin(1, 1e10, kRate), 50, 5, "104.324", "48.451", "8.993"},
        {"transition, offset left", fromOrigin(1, 1e10, kRate), 50, -5, "104.324", "50.925", "-0.696"},
        {"transition to the left", fromOrigin(-1, 1e10, kRate), 50, 0, "75.676", "49.688", "-4.148"},
    };
    for (const auto& k : cases) {
        const OffsetPoint at = integrateElement(k.element, k.z, 90, k.offset);
        EXPECT_EQ(fixed3(at.direction), k.f) << k.what;
        EXPECT_EQ(fixed3(at.point.x), k.x) << k.what;
        EXPECT_EQ(fixed3(at.point.y), k.y) << k.what;
    }
}

TEST(IntegrateElement, AStraightOf100ReachesTheSumOfTheWeights) {
    const OffsetPoint at = integrateElement(fromOrigin(0, 1e10, 0), 100, 90, 0);
    EXPECT_NEAR(at.point.x, 99.99999998, 1e-9);
    EXPECT_EQ(at.point.y, 0.0);
    EXPECT_EQ(at.direction, 90.0);
}

TEST(IntegrateElement, TurnsAnAngleNeverReducedIntoTheCircle) {
    // The tangent azimuth of the left transition stays negative.
    EXPECT_EQ(fixed3(integrateElement(fromOrigin(-1, 1e10, kRate), 50, 90, 0).direction - 90), "-14.324");
    // Past a full turn the azimuth keeps growing.
    EXPECT_GT(integrateElement(fromOrigin(1, 10, 0), 100, 0, 0).direction, 360.0);
}

TEST(IntegrateElement, AtTheStartItLeavesAlongTheSkewLine) {
    const Element e{{3000.5, 500.25}, 30, 1, 250, 0.001};
    const OffsetPoint at = integrateElement(e, 0, 60, 5);
    EXPECT_EQ(at.direction, 90.0);
    EXPECT_NEAR(at.point.x, 3000.5, 1e-9);
    EXPECT_NEAR(at.point.y, 505.25, 1e-9);
}

// The integrator's rule written out operation by operation.
OffsetPoint integratedByTheRule(double x0, double y0, double g, double q, double r0, double d, double z,
                                double m, double c) {
    const double t[] = {0.046910077, 0.2307653449, 0.5, 1 - 0.2307653449, 1 - 0.046910077};
    const double w[] = {0.1184634425, 0.2393143352, 0.2844444444, 0.2393143352, 0.1184634425};
    const double k0 = 1 / r0;
    double sx = 0, sy = 0;
    for (int i = 0; i < 5; ++i) {
        const double turned = i < 3 ? ((((t[i] * q) * z) * ((t[i] * z) * d + k0)) * 180) / kPi
                                    : (t[i] * q) * (((z * ((t[i] * z) * d + k0)) * 180) / kPi);
        const double a = ((g + turned) / 180) * kPi;
        sx = i == 0 ? w[0] * std::cos(a) : sx + w[i] * std::cos(a);
        sy = i == 0 ? w[0] * std::sin(a) : sy + w[i] * std::sin(a);
    }
    const double f = (g + ((((q * z) * (k0 + z * d)) * 180) / kPi)) + m;
    return {f,
            {(sx * z + x0) + c * std::cos((f / 180) * kPi), (sy * z + y0) + c * std::sin((f / 180) * kPi)}};
}

TEST(IntegrateElement, KeepsTheOrderAndGroupingOfEveryOperation) {
    // Transitions, arcs and compound curves, from the origin heading north (where the
    // last bits of every step show) and at real coordinates: every result must agree
    // with the rule to the last bit.
    struct Shape {
        double x0, y0, g, q, r0, r, length;
    } shapes[] = {{0, 0, 0, 1, 1e10, 100, 50},
                  {0, 0, 0, -1, 600, 1e10, 137.5},
                  {0, 0, 0, 1, 800, 300, 100},
                  {0, 0, 0, -1, 250, 250, 80},
                  {3412345.678, 512345.678, 41.6224, -1, 600, 1e10, 137.5},
                  {3412345.678, 512345.678, 318.75, 1, 1e10, 350, 120}};
    for (const Shape& e : shapes)
        for (double z : {0.75, 17.3, 49.9, 93.21, 136.9})
            for (double m : {90.0, 75.0})
                for (double c : {0.0, -12.5, 7.25}) {
                    const double d = curvatureRate(0, e.length, e.r0, e.r);
                    const OffsetPoint want = integratedByTheRule(e.x0, e.y0, e.g, e.q, e.r0, d, z, m, c);
                    const OffsetPoint at = integrateElement({{e.x0, e.y0}, e.g, e.q, e.r0, d}, z, m, c);
                    EXPECT_EQ(at.direction, want.direction) << e.g << " z " << z;
                    EXPECT_EQ(at.point.x, want.point.x) << e.r0 << " z " << z << " m " << m << " c " << c;
                    EXPECT_EQ(at.point.y, want.point.y) << e.r0 << " z " << z << " m " << m << " c " << c;
                }
}

struct SearchCase {
    const char* what;
    Element element;
    double skew;
    Point surveyed;
    int runs;
    const char *z, *offset;
};

TEST(SearchFoot, FindsTheFootOnEveryKindOfElement) {
    const Element straight = fromOrigin(0, 1e10, 0);
    const SearchCase cases[] = {
        {"transition", fromOrigin(1, 1e10, kRate), 90, {48.451, 8.993}, 6, "50.000", "5.000"},
        {"straight, right", straight, 90, {30, 4}, 1, "30.000", "4.000"},
        {"straight, left", straight, 90, {30, -4}, 1, "30.000", "-4.000"},
        {"straight, skewed", straight, 60, {30, 4}, 9, "27.691", "4.619"},
        // Heading due east the offset line runs south: sin f is all but zero and the
        // offset comes from the x difference.
        {"due east", {{0, 0}, 90, 0, 1e10, 0}, 90, {-4, 30}, 1, "30.000", "4.000"},
        {"due west", {{100, 200}, 270, 0, 1e10, 0}, 90, {104, 170}, 1, "30.000", "4.000"},
        {"due east, curving", {{0, 0}, 90, 1, 1e10, kRate}, 90, {-4, 0.5}, 2, "0.500", "4.000"},
    };
    for (const auto& k : cases) {
        const FootSearch found = searchFoot(k.element, k.skew, k.surveyed);
        ASSERT_TRUE(found.converged) << k.what;
        EXPECT_EQ(found.runs, k.runs) << k.what;
        EXPECT_EQ(fixed3(found.z), k.z) << k.what;
        EXPECT_EQ(fixed3(found.offset), k.offset) << k.what;
        // The foot is the centre-line point at z, and f its tangent plus the skew.
        const OffsetPoint centre = integrateElement(k.element, found.z, k.skew, 0);
        EXPECT_EQ(found.foot.point.x, centre.point.x) << k.what;
        EXPECT_EQ(found.foot.direction, centre.direction) << k.what;
    }
}

TEST(SearchFoot, KeepsTheStepsOfTheRule) {
    // The search as the rule gives it, step by step, on points around a compound
    // curve at real coordinates: the trial distance, the foot and the offset must
    // agree to the last bit. Each trial is placed the last correction along its
    // offset line, and the direction of that line less 180 is worked out afresh.
    const double x0 = 2540118.02, y0 = 438870.4, g = 95, q = 1, r0 = 800, d = curvatureRate(0, 100, 800, 300);
    const Element e{{x0, y0}, g, q, r0, d};
    const double k0 = 1 / r0;
    for (double m : {90.0, 60.0})
        for (Point p :
             {Point{2540100.5, 438921.75}, Point{2540080.125, 438960.0}, Point{2540140.0, 438940.5}}) {
            const double phi0 = ((g - (180 - m)) / 180) * kPi;
            double z = std::abs((p.y - y0) * std::cos(phi0) - (p.x - x0) * std::sin(phi0));
            double c = 0;
            int runs = 0;
            for (;;) {
                const Point at = integrateElement(e, z, m, c).point;
                ++runs;
                const double phi = (((g - (180 - m)) + ((((q * z) * (k0 + z * d)) * 180) / kPi)) / 180) * kPi;
                const double delta = (p.y - at.y) * std::cos(phi) - (p.x - at.x) * std::sin(phi);
                c = delta;
                if (std::abs(delta) < 0.000001) break;
                z = z + delta;
            }
            const OffsetPoint foot = integrateElement(e, z, m, 0);
            const double f = (foot.direction / 180) * kPi;
            const double offset = std::abs(std::sin(f)) >= std::abs(std::cos(f))
                                      ? (p.y - foot.point.y) / std::sin(f)
                                      : (p.x - foot.point.x) / std::cos(f);

            const FootSearch found = searchFoot(e, m, p);
            ASSERT_TRUE(found.converged);
            EXPECT_EQ(found.runs, runs) << p.x << " m " << m;
            EXPECT_EQ(found.z, z) << p.x << " m " << m;
            EXPECT_EQ(found.foot.point.x, foot.point.x) << p.x << " m " << m;
            EXPECT_EQ(found.offset, offset) << p.x << " m " << m;
        }
}

TEST(SearchFoot, GivesBackTheDistanceAndOffsetOfAnIntegratedPoint) {
    // Transitions, arcs and compound curves both ways, offsets on both sides, skew
    // angles either side of 90, real coordinates; some points lie far enough out to
    // need dozens of steps.
    const Element elements[] = {
        {{3412345.678, 512345.678}, 41.6224, 1, 1e10, curvatureRate(0, 120, 1e10, 350)},
        {{3412345.678, 512345.678}, 318.75, -1, 600, curvatureRate(0, 150, 600, 1e10)},
        {{2540118.02, 438870.4}, 200.5, -1, 250, 0},
        {{2540118.02, 438870.4}, 95, 1, 800, curvatureRate(0, 100, 800, 300)},
    };
    const double distances[] = {0.5, 37.25, 99.9};
    const double offsets[] = {-60, -7.5, 0, 12.25, 80};
    const double skews[] = {90, 60, 120};
    for (const Element& e : elements)
        for (double z : distances)
            for (double c : offsets)
                for (double m : skews) {
                    const Point p = integrateElement(e, z, m, c).point;
                    const FootSearch found = searchFoot(e, m, p);
                    ASSERT_TRUE(found.converged) << e.azimuth << " z " << z << " c " << c << " m " << m;
                    EXPECT_NEAR(found.z, z, 2e-5) << e.azimuth << " z " << z << " c " << c << " m " << m;
                    EXPECT_NEAR(found.offset, c, 2e-5) << e.azimuth << " z " << z << " c " << c << " m " << m;
                }
}

TEST(SearchFoot, StopsAfterAThousandRunsForAPointFarOutsideATightCurve) {
    // 100 m outside an arc of radius 10: the corrections never shrink.
    const Element tight = fromOrigin(1, 10, 0);
    const FootSearch found = searchFoot(tight, 90, integrateElement(tight, 5, 90, -100).point);
    EXPECT_FALSE(found.converged);
    EXPECT_EQ(found.runs, 1000);
    // A point at the centre's distance outside settles, if slowly.
    const Element transition = fromOrigin(1, 1e10, curvatureRate(0, 100, 1e10, 100));
    const FootSearch slow = searchFoot(transition, 90, integrateElement(transition, 90, 90, -100).point);
    EXPECT_TRUE(slow.converged);
    EXPECT_GT(slow.runs, 100);
    EXPECT_EQ(fixed3(slow.z), "90.000");
}

TEST(SearchFoot, EndsAtOnceWhenTheCorrectionIsNotFinite) {
    const FootSearch found = searchFoot(fromOrigin(1, 1e10, std::nan("")), 90, {10, 10});
    EXPECT_FALSE(found.converged);
    EXPECT_EQ(found.runs, 1);
}

} // namespace
} // namespace cheheng
