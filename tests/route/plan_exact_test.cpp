// Positions of the plan against values computed otherwise: published clothoid
// values, and two integrations written here, independent of the plan's own
// quadrature: the power series of the Fresnel integrals (for a transition starting
// from a straight) and adaptive Simpson quadrature (for any element), both in long
// double.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "route/alignment.h"

namespace cheheng::route {
namespace {

constexpr long double kPiL = 3.141592653589793238462643383279502884L;

struct Exact {
    long double x, y;
};

// x = ∫cos(t²/2A²), y = ∫sin(t²/2A²) from 0 to s, by their power series, summed
// until the terms fall below 1e-30 of the length.
Exact fresnelSeries(long double s, long double a2) {
    const long double u = s * s / (2 * a2); // the turn at s, radians
    long double x = 0, y = 0;
    long double term = s; // s·u^n / n!
    for (int n = 0; n < 400; ++n) {
        const long double value = term / (2 * n + 1);
        if (n % 2 == 0) {
            // n = 2m: the m-th term of x carries (-1)^m
            x += ((n / 2) % 2 == 0 ? 1 : -1) * value;
        } else {
            y += (((n - 1) / 2) % 2 == 0 ? 1 : -1) * value;
        }
        term *= u / (n + 1);
        if (n > 2 * u + 10 && std::fabs(term) < 1e-30L * s) break;
    }
    return {x, y};
}

// Adaptive Simpson on ∫(cos θ, sin θ) with θ(t) = θ0 + k0·t + rate·t²/2.
struct Curve {
    long double theta0, k0, rate;
    long double theta(long double t) const { return theta0 + t * (k0 + rate * t / 2); }
};

void simpson(const Curve& c, long double a, long double b, const long double fa[2], const long double fm[2],
             const long double fb[2], const long double whole[2], long double tolerance, int depth,
             long double out[2]) {
    const long double m = (a + b) / 2, lm = (a + m) / 2, rm = (m + b) / 2;
    const long double fl[2] = {std::cos(c.theta(lm)), std::sin(c.theta(lm))};
    const long double fr[2] = {std::cos(c.theta(rm)), std::sin(c.theta(rm))};
    long double left[2], right[2];
    for (int i = 0; i < 2; ++i) {
        left[i] = (m - a) / 6 * (fa[i] + 4 * fl[i] + fm[i]);
        right[i] = (b - m) / 6 * (fm[i] + 4 * fr[i] + fb[i]);
    }
    const long double error =
        std::max(std::fabs(left[0] + right[0] - whole[0]), std::fabs(left[1] + right[1] - whole[1]));
    if (depth <= 0 || error <= 15 * tolerance) {
        for (int i = 0; i < 2; ++i)
            out[i] += left[i] + right[i] + (left[i] + right[i] - whole[i]) / 15;
        return;
    }
    simpson(c, a, m, fa, fl, fm, left, tolerance / 2, depth - 1, out);
    simpson(c, m, b, fm, fr, fb, right, tolerance / 2, depth - 1, out);
}

// ∫ from a to b, started on pieces of at most 1 m so that the error estimate is
// sound.
Exact adaptiveSimpson(const Curve& c, long double a0, long double b0) {
    long double out[2] = {0, 0};
    const int pieces = std::max(1, static_cast<int>(std::ceil(b0 - a0)));
    for (int k = 0; k < pieces; ++k) {
        const long double a = a0 + (b0 - a0) * k / pieces, b = a0 + (b0 - a0) * (k + 1) / pieces;
        const long double m = (a + b) / 2;
        long double fa[2] = {std::cos(c.theta(a)), std::sin(c.theta(a))};
        long double fm[2] = {std::cos(c.theta(m)), std::sin(c.theta(m))};
        long double fb[2] = {std::cos(c.theta(b)), std::sin(c.theta(b))};
        long double whole[2] = {(b - a) / 6 * (fa[0] + 4 * fm[0] + fb[0]),
                                (b - a) / 6 * (fa[1] + 4 * fm[1] + fb[1])};
        simpson(c, a, b, fa, fm, fb, whole, 1e-16L, 40, out);
    }
    return {out[0], out[1]};
}

// A one-element route from the origin heading north (+x), as an element table.
Alignment single(double length, double startRadius, double endRadius, int turn, double azimuth = 0,
                 Point start = {0, 0}) {
    ElementTable table;
    table.rows.push_back({StationValue{0, 0}, start, azimuth, length, startRadius, endRadius, turn, 2});
    Built<Alignment> built = Alignment::fromElements(table, Stationing());
    EXPECT_TRUE(built.ok()) << (built.errors.empty() ? "" : built.errors.front().text);
    return std::move(*built.value);
}

TEST(PlanExact, ClothoidFromAStraightIntoRadius50MatchesThePublishedValues) {
    // R ∞ → 50 over 100 m, published in a frame where y grows to the left. Here x is
    // north and y east: turning right, y grows; turning left, it falls. The printed
    // x at s = 100 (90.4523) lies 1.24e-4 below the exact value, 90.45242379002721
    // (the Fresnel series summed in exact rational arithmetic, 40 terms), so it is
    // held to that instead; the other nine printed values hold to 1e-4.
    struct Value {
        double s, x, y, xTolerance;
    };
    const Value published[] = {{20, 19.9968, 0.266636, 1e-4},
                               {40, 39.8977, 2.12944, 1e-4},
                               {60, 59.2271, 7.13362, 1e-4},
                               {80, 76.7848, 16.5738, 1e-4},
                               {100, 90.45242379002721, 31.0268, 1e-9}};
    const Alignment right = single(100, kStraightRadius, 50, 1);
    const Alignment left = single(100, kStraightRadius, 50, -1);
    for (const Value& v : published) {
        const PlanPoint r = right.at(v.s);
        const PlanPoint l = left.at(v.s);
        EXPECT_NEAR(r.centre.x, v.x, v.xTolerance) << v.s;
        EXPECT_NEAR(r.centre.y, v.y, 1e-4) << v.s;
        EXPECT_NEAR(l.centre.x, v.x, v.xTolerance) << v.s;
        EXPECT_NEAR(l.centre.y, -v.y, 1e-4) << v.s;
        // The tangent has turned s²/(2·R·L) to the right, or as much to the left.
        const double turned = v.s * v.s / (2 * 50 * 100) / 3.14159265358979323846 * 180;
        EXPECT_NEAR(r.azimuth, turned, 1e-12);
        EXPECT_NEAR(l.azimuth, 360 - turned, 1e-12);
        EXPECT_NEAR(r.curvature, v.s / (50 * 100), 1e-15);
        EXPECT_NEAR(l.curvature, -v.s / (50 * 100), 1e-15);
    }
    // Not the two-term series, which gives (90.0, 30.952) at the end.
    EXPECT_GT(std::abs(right.at(100).centre.x - 90.0), 0.4);
}

// Every kind of element at its longest and sharpest, at many points along it,
// against long double integration done otherwise.
TEST(PlanExact, LongAndSharpElementsAgreeWithAnIndependentIntegrationTo1e8Metres) {
    struct Case {
        const char* what;
        double length, startRadius, endRadius;
        int turn;
        double azimuth;
    };
    // 2,000 m turning 180°: a clothoid from a straight ends at R = 2000/(2π);
    // an arc of 2000/π; an ovoid of the same turn from R 1000 to R 2000·... .
    const double clothoidEnd = 2000 / (2 * 3.14159265358979323846);
    const double arcRadius = 2000 / 3.14159265358979323846;
    const Case cases[] = {
        {"clothoid ∞→R, 2000 m, 180°, right", 2000, kStraightRadius, clothoidEnd, 1, 37.5},
        {"clothoid ∞→R, 2000 m, 180°, left", 2000, kStraightRadius, clothoidEnd, -1, 301.25},
        {"clothoid R→∞, 2000 m, 180°, right", 2000, clothoidEnd, kStraightRadius, 1, 200},
        {"ovoid 1000→250, 2000 m", 2000, 1000, 250, 1, 90},
        {"ovoid 200→800, 1500 m, left", 1500, 200, 800, -1, 10},
        {"arc 2000 m, 180°", 2000, arcRadius, arcRadius, -1, 123.456},
        {"short sharp clothoid ∞→20, 60 m (86°)", 60, kStraightRadius, 20, 1, 0},
        {"long straight", 2000, kStraightRadius, kStraightRadius, 0, 77.7},
    };
    double worst = 0;
    for (const Case& c : cases) {
        const Alignment a =
            single(c.length, c.startRadius, c.endRadius, c.turn, c.azimuth, {3000000, 500000});
        const long double k0 =
            std::isinf(c.startRadius) ? 0 : c.turn / static_cast<long double>(c.startRadius);
        const long double k1 = std::isinf(c.endRadius) ? 0 : c.turn / static_cast<long double>(c.endRadius);
        const Curve curve{c.azimuth * kPiL / 180, k0, (k1 - k0) / c.length};
        Exact sum{0, 0};
        for (int i = 1; i <= 40; ++i) {
            const double s = c.length * i / 40;
            const Exact piece = adaptiveSimpson(curve, c.length * (i - 1) / 40.0L, s);
            sum = {sum.x + piece.x, sum.y + piece.y};
            Exact e = sum;
            if (k0 == 0 && k1 != 0) {
                // The same from the Fresnel series, in the element's own frame.
                const long double a2 = std::fabs(1 / curve.rate);
                const Exact f = fresnelSeries(s, a2);
                const long double side = c.turn;
                const long double t = curve.theta0;
                const Exact g{f.x * std::cos(t) - side * f.y * std::sin(t),
                              f.x * std::sin(t) + side * f.y * std::cos(t)};
                EXPECT_LT(std::hypot(g.x - e.x, g.y - e.y), 1e-10L) << c.what << " at " << s;
                e = g;
            }
            const PlanPoint p = a.at(s);
            const double dx = static_cast<double>((p.centre.x - 3000000.0L) - e.x);
            const double dy = static_cast<double>((p.centre.y - 500000.0L) - e.y);
            const double off = std::hypot(dx, dy);
            worst = std::max(worst, off);
            EXPECT_LT(off, 1e-8) << c.what << " at " << s;
        }
        // The turn of the whole element.
        const double turned = (k0 + k1) / 2 * c.length * 180 / kPiL;
        const double expected = std::fmod(c.azimuth + turned + 720, 360.0);
        EXPECT_NEAR(a.at(c.length).azimuth, expected, 1e-9) << c.what;
    }
    std::printf("largest distance from the independent integration: %.3g m\n", worst);
    RecordProperty("largest_distance_m", std::to_string(worst));
}

} // namespace
} // namespace cheheng::route
