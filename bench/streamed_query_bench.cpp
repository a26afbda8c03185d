// Streamed queries through cheheng-route, as a script pipes them: 10⁶ stations to
// `at` and 10⁶ surveyed points to `locate`, read from a file, the answers read
// through a pipe; against a floor in C that reads each row, evaluates one element
// and writes one line with printf (query_floor.cpp). Each run is one process from
// start to end, the route read as well (milliseconds, against the seconds of the
// queries).
//
// The road: 200 km of one pattern of ten elements (bench/winding_route.h), given as
// a folder of CSV tables. Stations and offsets, and the points, spread over it by a
// fixed sequence.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/child_process.h"
#include "bench/ratio_report.h"
#include "bench/winding_route.h"
#include "exchange/route_files.h"
#include "route/route.h"

namespace cheheng::route {
namespace {

constexpr std::size_t kRows = 1000000;
constexpr double kLength = 200000;

struct Files {
    std::filesystem::path folder, stations, points;
};

const Files& files() {
    static const Files f = [] {
        Files out;
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("cheheng-streamed-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        out.folder = dir / "road";
        out.stations = dir / "stations.txt";
        out.points = dir / "points.txt";
        RouteTables t;
        t.plan = bench::windingElements(bench::windingElementsCovering(kLength));
        exchange::writeRouteFolder(out.folder, t);
        Built<Route> built = Route::build(t);
        if (!built.ok()) throw std::runtime_error(built.errors.front().text);
        const Route& road = *built.value;
        std::ofstream stations(out.stations), points(out.points);
        std::uint64_t x = 12345;
        auto next = [&] {
            x = x * 6364136223846793005ULL + 1442695040888963407ULL;
            return static_cast<double>(x >> 11) / 9007199254740992.0;
        };
        char line[96];
        for (std::size_t k = 0; k < kRows; ++k) {
            const double station = std::round(next() * kLength * 1000) / 1000, offset = 60 * next() - 30;
            std::snprintf(line, sizeof line, "%.3f %.2f\n", station, offset);
            stations << line;
            const Point p = road.plan().at(station, offset).point;
            std::snprintf(line, sizeof line, "%.4f,%.4f\n", p.x, p.y);
            points << line;
        }
        return out;
    }();
    return f;
}

void run(benchmark::State& state, std::vector<std::string> argv, const std::filesystem::path& input) {
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = bench::runFiltering(argv, input.string());
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_AtStreamed(benchmark::State& state) {
    run(state, {CHEHENG_ROUTE_PROGRAM, "at", files().folder.string()}, files().stations);
}
void BM_LocateStreamed(benchmark::State& state) {
    run(state, {CHEHENG_ROUTE_PROGRAM, "locate", files().folder.string()}, files().points);
}
void BM_QueryFloorInC(benchmark::State& state) {
    run(state, {CHEHENG_QUERY_FLOOR}, files().stations);
}

BENCHMARK(BM_AtStreamed)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LocateStreamed)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QueryFloorInC)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace cheheng::route

int main(int argc, char** argv) {
    using cheheng::bench::Goal;
    const int status = cheheng::bench::runWithRatios(
        argc, argv,
        {
            {"at, 10^6 stations streamed / C floor", "BM_AtStreamed", "BM_QueryFloorInC", Goal::AtMost, 1.3},
            {"locate, 10^6 points streamed / C floor", "BM_LocateStreamed", "BM_QueryFloorInC", Goal::AtMost,
             2.5},
        });
    std::filesystem::remove_all(cheheng::route::files().folder.parent_path());
    return status;
}
