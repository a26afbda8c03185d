// The inverse (a surveyed point to its feet on the route) on a very long route of
// short elements costs about what it costs on a short route: the index passes
// over whole stretches of road that cannot hold a foot of the point, so the work
// grows with the elements near a foot, not with the elements within the reach.
// The long route is the winding pattern of bench/winding_route.h cut into 10⁶
// elements of one metre (transitions into pieces of linearly changing
// curvature); the short one is the pattern itself, ten elements, 1.1 km. The
// queries use the route's own reach (every foot within 1,000 m), at points spread
// along each route by a fixed sequence, up to 30 m either side.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <stdexcept>

#include "bench/ratio_report.h"
#include "bench/winding_route.h"
#include "route/alignment.h"

namespace cheheng::route {
namespace {

constexpr std::size_t kQueries = 512;
constexpr std::size_t kMetreElements = 1'000'000;

double curvatureOf(double radius, int turn) {
    return radius == kStraightRadius ? 0 : turn / radius;
}

// The winding pattern cut into one-metre elements, `count` of them.
ElementTable metreElements(std::size_t count) {
    ElementTable t;
    t.rows.reserve(count);
    for (std::size_t piece = 0; t.rows.size() < count; ++piece) {
        const bench::WindingPiece& p = bench::kWindingPattern[piece % bench::kWindingPattern.size()];
        const double k0 = curvatureOf(p.r0, p.turn), k1 = curvatureOf(p.r1, p.turn);
        const int metres = static_cast<int>(p.length);
        for (int j = 0; j < metres && t.rows.size() < count; ++j) {
            const double ka = k0 + (k1 - k0) * j / metres, kb = k0 + (k1 - k0) * (j + 1) / metres;
            ElementRow row;
            row.length = 1;
            row.startRadius = ka == 0 ? kStraightRadius : 1 / std::abs(ka);
            row.endRadius = kb == 0 ? kStraightRadius : 1 / std::abs(kb);
            row.turn = ka == 0 && kb == 0 ? 0 : p.turn;
            t.rows.push_back(row);
        }
    }
    t.rows[0].station = StationValue{0, 0};
    t.rows[0].start = Point{3000000, 500000};
    t.rows[0].azimuth = 30.0;
    return t;
}

Alignment built(const ElementTable& t) {
    Built<Alignment> b = Alignment::fromElements(t, Stationing());
    if (!b.ok()) throw std::runtime_error(b.errors.front().text);
    return std::move(*b.value);
}

const Alignment& route(bool longRoute) {
    static const Alignment shortRoute = built(bench::windingElements(10));
    static const Alignment metres = built(metreElements(kMetreElements));
    return longRoute ? metres : shortRoute;
}

void inverse(benchmark::State& state, bool longRoute) {
    const Alignment& a = route(longRoute);
    std::array<Point, kQueries> points{};
    std::uint64_t x = 12345;
    auto next = [&] {
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(x >> 11) / 9007199254740992.0;
    };
    for (Point& p : points) {
        const double along = next(), offset = 60 * next() - 30;
        p = a.at(a.startDistance() + along * (a.endDistance() - a.startDistance()), offset).point;
    }
    std::size_t k = 0, feet = 0, runs = 0;
    for (auto _ : state) {
        Feet f = a.locate(points[k++ % kQueries]);
        feet += f.feet.size();
        ++runs;
        benchmark::DoNotOptimize(f);
    }
    state.counters["feet"] = runs ? static_cast<double>(feet) / static_cast<double>(runs) : 0;
}

void BM_LocateTenElements(benchmark::State& state) {
    inverse(state, false);
}
void BM_LocateMillionMetreElements(benchmark::State& state) {
    inverse(state, true);
}

BENCHMARK(BM_LocateTenElements);
BENCHMARK(BM_LocateMillionMetreElements);

} // namespace
} // namespace cheheng::route

int main(int argc, char** argv) {
    using cheheng::bench::Goal;
    return cheheng::bench::runWithRatios(
        argc, argv,
        {
            {"locate, 10⁶ one-metre elements / 10 elements", "BM_LocateMillionMetreElements",
             "BM_LocateTenElements", Goal::AtMost, 3},
        });
}
