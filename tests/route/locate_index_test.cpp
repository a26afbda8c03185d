// The inverse passes over stretches of road that cannot hold a foot of the point;
// what it finds must be what a search of every metre finds: on a winding road cut
// into one-metre elements, and on a straight road broken by a fraction of an
// arc second at every join, the nearest foot of points up to 300 m off is the nearest point of
// the centre line found by brute force.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "route/alignment.h"

namespace cheheng::route {
namespace {

constexpr double kInf = kStraightRadius;

// A winding pattern (straight, transition, arc R 400, transition, straight, and
// the same to the left), 1,000 m, cut into one-metre elements of linearly
// changing curvature.
ElementTable metreElements(int patterns) {
    struct Piece {
        int length;
        double k0, k1; // signed curvature, right positive
    };
    const Piece pattern[] = {
        {180, 0, 0}, {90, 0, 1.0 / 400},  {140, 1.0 / 400, 1.0 / 400},   {90, 1.0 / 400, 0},
        {160, 0, 0}, {90, 0, -1.0 / 400}, {140, -1.0 / 400, -1.0 / 400}, {90, -1.0 / 400, 0}};
    ElementTable t;
    for (int n = 0; n < patterns; ++n)
        for (const Piece& p : pattern)
            for (int j = 0; j < p.length; ++j) {
                const double ka = p.k0 + (p.k1 - p.k0) * j / p.length;
                const double kb = p.k0 + (p.k1 - p.k0) * (j + 1) / p.length;
                ElementRow row;
                row.length = 1;
                row.startRadius = ka == 0 ? kInf : 1 / std::abs(ka);
                row.endRadius = kb == 0 ? kInf : 1 / std::abs(kb);
                row.turn = ka == 0 && kb == 0 ? 0 : (ka + kb > 0 ? 1 : -1);
                t.rows.push_back(row);
            }
    t.rows[0].station = StationValue{0, 0};
    t.rows[0].start = Point{3000000, 500000};
    t.rows[0].azimuth = 30.0;
    return t;
}

// A straight road of 40 legs of 100 m whose JDs lie 0.2 mm off the line in turn:
// a tangent break of 0.8″ at every join, no curve (as a design's JD in line).
JdTable kinkedLine() {
    JdTable t;
    t.rows.push_back({"BP", {0, 0}, StationValue{0, 0}, 0, 0, 0, 2});
    for (int i = 1; i < 40; ++i)
        t.rows.push_back(
            {"JD" + std::to_string(i), {100.0 * i, i % 2 ? 0.0002 : 0}, std::nullopt, 0, 0, 0, i + 2});
    t.rows.push_back({"EP", {4000, 0}, std::nullopt, 0, 0, 0, 42});
    return t;
}

double distance(const Alignment& a, double d, Point p) {
    const Point c = a.at(d).point;
    return std::hypot(c.x - p.x, c.y - p.y);
}

// The nearest point of the centre line by brute force: every half metre, then
// the five best samples refined by golden-section search within a metre.
double nearestByBruteForce(const Alignment& a, Point p) {
    std::vector<std::pair<double, double>> samples; // distance from p, along
    for (double d = a.startDistance(); d <= a.endDistance(); d += 0.5)
        samples.emplace_back(distance(a, d, p), d);
    std::partial_sort(samples.begin(), samples.begin() + 5, samples.end());
    double best = samples.front().first;
    for (std::size_t i = 0; i < 5; ++i) {
        double lo = std::max(a.startDistance(), samples[i].second - 0.5);
        double hi = std::min(a.endDistance(), samples[i].second + 0.5);
        const double golden = (std::sqrt(5.0) - 1) / 2;
        for (int step = 0; step < 80; ++step) {
            const double m1 = hi - golden * (hi - lo), m2 = lo + golden * (hi - lo);
            if (distance(a, m1, p) < distance(a, m2, p))
                hi = m2;
            else
                lo = m1;
        }
        best = std::min(best, distance(a, (lo + hi) / 2, p));
    }
    return best;
}

// Every foot of `p` within `reach` by brute force: the sign changes, every 0.1 m,
// of the point's distance ahead of the square line, kept where the offset is
// within the reach and the line does not pass the centre of curvature (κ·o ≤ 1,
// as the inverse keeps them). The distances along, rising.
std::vector<double> feetByBruteForce(const Alignment& a, Point p, double reach) {
    struct Sample {
        double d, g, o, k;
    };
    const auto sample = [&](double d) {
        const PlanPoint c = a.at(d);
        const double az = c.azimuth * 3.14159265358979323846 / 180;
        const double dx = p.x - c.centre.x, dy = p.y - c.centre.y;
        // x north, y east: ahead (cos, sin) of the azimuth, right (−sin, cos).
        return Sample{d, dx * std::cos(az) + dy * std::sin(az), -dx * std::sin(az) + dy * std::cos(az),
                      c.curvature};
    };
    std::vector<double> feet;
    Sample prev = sample(a.startDistance());
    for (double d = a.startDistance() + 0.1;; d += 0.1) {
        const Sample cur = sample(std::min(d, a.endDistance()));
        if ((prev.g > 0) != (cur.g > 0)) {
            const Sample& near = std::abs(prev.g) < std::abs(cur.g) ? prev : cur;
            if (std::abs(near.o) <= reach && near.o * near.k <= 1) feet.push_back(near.d);
        }
        if (d >= a.endDistance()) break;
        prev = cur;
    }
    return feet;
}

TEST(LocateIndex, TheNearestFootIsTheNearestPointABruteForceSearchFinds) {
    const Built<Alignment> metres = Alignment::fromElements(metreElements(4), Stationing());
    ASSERT_TRUE(metres.ok());
    const Built<Alignment> kinked = Alignment::fromJdTable(kinkedLine(), Stationing());
    ASSERT_TRUE(kinked.ok());
    ASSERT_EQ(kinked.value->elements().size(), 40u); // one straight a leg, broken at each JD
    const struct {
        const char* name;
        const Alignment& route;
    } roads[] = {{"one-metre elements", *metres.value}, {"tangent breaks at every join", *kinked.value}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        const Alignment& a = road.route;
        std::uint64_t x = 2027;
        auto next = [&] {
            x = x * 6364136223846793005ULL + 1442695040888963407ULL;
            return static_cast<double>(x >> 11) / 9007199254740992.0;
        };
        for (int i = 0; i < 150; ++i) {
            // Within the road, not past its ends, up to 450 m either side (past the centres of the 400 m
            // bends).
            const double along =
                a.startDistance() + 50 + next() * (a.endDistance() - a.startDistance() - 100);
            const double offset = 900 * next() - 450;
            const Point p = a.at(along, offset).point;
            const Feet f = a.locate(p);
            ASSERT_FALSE(f.feet.empty()) << "point " << i;
            EXPECT_NEAR(std::abs(f.feet.front().offset), nearestByBruteForce(a, p), 1e-6)
                << "point " << i << " at " << along << ", " << offset;
            // And every foot within the reach, each within a sampling step.
            const std::vector<double> expected = feetByBruteForce(a, p, 1000);
            std::vector<double> found;
            for (const Foot& foot : f.feet)
                found.push_back(foot.distance);
            std::sort(found.begin(), found.end());
            ASSERT_EQ(found.size(), expected.size()) << "point " << i << " at " << along << ", " << offset;
            for (std::size_t k = 0; k < found.size(); ++k)
                EXPECT_NEAR(found[k], expected[k], 0.1) << "point " << i << ", foot " << k;
        }
    }
}

} // namespace
} // namespace cheheng::route
