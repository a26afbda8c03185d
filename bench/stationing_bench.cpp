// The cost of a station lookup with 10⁴ station equations against one: a shown
// station read to its internal distance and a distance shown as its station, as
// every query and every stake does. The equations come every 100 m, a 短链 of
// 0.5 m and a 长链 of 0.3 m in turn, so that a quarter of the values exist twice;
// the queries run over the whole road at distances spread by a fixed sequence.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

#include "bench/ratio_report.h"
#include "route/stationing.h"

namespace cheheng::route {
namespace {

constexpr std::size_t kQueries = 1024;

Stationing withEquations(std::size_t count) {
    EquationTable t;
    double ahead = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const double back = ahead + 100;
        ahead = back + (k % 2 == 0 ? 0.5 : -0.3);
        t.rows.push_back({back, ahead, static_cast<int>(k) + 2});
    }
    Built<Stationing> built = Stationing::make(0, t);
    if (!built.ok()) throw std::runtime_error(built.errors.front().text);
    return std::move(*built.value);
}

void lookup(benchmark::State& state, std::size_t equations) {
    const Stationing s = withEquations(equations);
    // The road ends 100 m past its last equation's ground point.
    const double length = s.equations().back().distance + 100;
    std::array<double, kQueries> distances{};
    std::array<StationValue, kQueries> stations{};
    std::uint64_t x = 12345;
    for (std::size_t k = 0; k < kQueries; ++k) {
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        distances[k] = length * static_cast<double>(x >> 11) / 9007199254740992.0;
        stations[k] = s.toStation(distances[k]);
        // A value shown without its zone where a later zone repeats it is typed
        // with its zone.
        if (stations[k].zone == 0 && s.readings(stations[k].value).size() > 1) {
            const auto eqs = s.equations();
            stations[k].zone = 1 + static_cast<int>(std::upper_bound(eqs.begin(), eqs.end(), distances[k],
                                                                     [](double d, const Equation& e) {
                                                                         return d < e.distance;
                                                                     }) -
                                                    eqs.begin());
        }
    }
    std::size_t k = 0;
    for (auto _ : state) {
        const std::size_t n = k++ % kQueries;
        benchmark::DoNotOptimize(s.toDistance(stations[n]));
        benchmark::DoNotOptimize(s.toStation(distances[n]));
    }
}

void BM_StationLookupOne(benchmark::State& state) {
    lookup(state, 1);
}
void BM_StationLookup10000(benchmark::State& state) {
    lookup(state, 10000);
}

BENCHMARK(BM_StationLookupOne);
BENCHMARK(BM_StationLookup10000);

} // namespace
} // namespace cheheng::route

int main(int argc, char** argv) {
    using cheheng::bench::Goal;
    return cheheng::bench::runWithRatios(argc, argv,
                                         {
                                             {"station lookup, 10^4 equations / one", "BM_StationLookup10000",
                                              "BM_StationLookupOne", Goal::AtMost, 1.5},
                                         });
}
