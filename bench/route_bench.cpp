// The cost rules of the road model: a forward query (station to point) costs the
// same on a route of 1,000 elements as on one of 10, and an inverse (point to
// stations) grows with the elements near the point, not with the route. Both
// routes repeat one pattern of ten elements (straight, transition, arc,
// transition, to the right, then the same to the left), so that a query meets the
// same kinds of element on either; the queries run over the whole route, at
// stations and points spread by a fixed sequence.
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

Alignment winding(std::size_t elements) {
    const ElementTable t = bench::windingElements(elements);
    Built<Alignment> built = Alignment::fromElements(t, Stationing());
    if (!built.ok()) throw std::runtime_error(built.errors.front().text);
    return std::move(*built.value);
}

const Alignment& route(std::size_t elements) {
    static const Alignment ten = winding(10), thousand = winding(1000);
    return elements == 10 ? ten : thousand;
}

// Fractions of the route in [0, 1) and offsets in [-30, 30) m, by a fixed
// linear congruential sequence.
struct Spread {
    std::array<double, kQueries> along{}, offset{};
    Spread() {
        std::uint64_t x = 12345;
        auto next = [&] {
            x = x * 6364136223846793005ULL + 1442695040888963407ULL;
            return static_cast<double>(x >> 11) / 9007199254740992.0;
        };
        for (std::size_t k = 0; k < kQueries; ++k) {
            along[k] = next();
            offset[k] = 60 * next() - 30;
        }
    }
};
const Spread kSpread;

void forward(benchmark::State& state, std::size_t elements) {
    const Alignment& a = route(elements);
    std::array<double, kQueries> distances{};
    for (std::size_t k = 0; k < kQueries; ++k)
        distances[k] = a.startDistance() + kSpread.along[k] * (a.endDistance() - a.startDistance());
    std::size_t k = 0;
    for (auto _ : state) {
        const std::size_t n = k++ % kQueries;
        PlanPoint p = a.at(distances[n], kSpread.offset[n]);
        benchmark::DoNotOptimize(p);
    }
}

void inverse(benchmark::State& state, std::size_t elements, double reach) {
    const Alignment& a = route(elements);
    std::array<Point, kQueries> points{};
    for (std::size_t k = 0; k < kQueries; ++k)
        points[k] = a.at(a.startDistance() + kSpread.along[k] * (a.endDistance() - a.startDistance()),
                         kSpread.offset[k])
                        .point;
    std::size_t k = 0, feet = 0, runs = 0;
    for (auto _ : state) {
        Feet f = a.locate(points[k++ % kQueries], reach);
        feet += f.feet.size();
        ++runs;
        benchmark::DoNotOptimize(f);
    }
    state.counters["feet"] = runs ? static_cast<double>(feet) / static_cast<double>(runs) : 0;
}

void BM_Forward10(benchmark::State& state) {
    forward(state, 10);
}
void BM_Forward1000(benchmark::State& state) {
    forward(state, 1000);
}
// The reach the route's own inverse uses (every foot within 1,000 m): the whole
// 10-element route (1.1 km) lies within it, where about twice as many elements of
// the long route do, so the figure is held to 3, not to 1 ...
void BM_Inverse10(benchmark::State& state) {
    inverse(state, 10, 1000);
}
void BM_Inverse1000(benchmark::State& state) {
    inverse(state, 1000, 1000);
}
// ... and a stake-out's reach, 100 m.
void BM_InverseNear10(benchmark::State& state) {
    inverse(state, 10, 100);
}
void BM_InverseNear1000(benchmark::State& state) {
    inverse(state, 1000, 100);
}

BENCHMARK(BM_Forward10);
BENCHMARK(BM_Forward1000);
BENCHMARK(BM_Inverse10);
BENCHMARK(BM_Inverse1000);
BENCHMARK(BM_InverseNear10);
BENCHMARK(BM_InverseNear1000);

} // namespace
} // namespace cheheng::route

int main(int argc, char** argv) {
    using cheheng::bench::Goal;
    return cheheng::bench::runWithRatios(
        argc, argv,
        {
            {"forward, 1,000 elements / 10 elements", "BM_Forward1000", "BM_Forward10", Goal::AtMost, 1.5},
            {"inverse, reach 1,000 m, 1,000 elements / 10", "BM_Inverse1000", "BM_Inverse10", Goal::AtMost,
             3},
            {"inverse, reach 100 m, 1,000 elements / 10", "BM_InverseNear1000", "BM_InverseNear10",
             Goal::AtMost, 1.5},
        });
}
