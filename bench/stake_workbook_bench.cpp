// A stake list's workbook through cheheng-route (stakes --format xlsx), one process
// from start to end: its peak memory with 10⁶ stations against 10⁵, which a
// workbook streamed into its file keeps the same; and its time for 10⁵ stations
// against openpyxl's write-only mode writing the same rows (read from the written
// workbook beforehand, untimed) into a file (openpyxl_stakes_peer.py).
//
// The road: 1,100 km of one pattern of ten elements (bench/winding_route.h), given
// as a folder of CSV tables; a stake every metre with side stakes at 7.5 m left
// and right, so that a row holds 11 numbers and the station.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/child_process.h"
#include "bench/ratio_report.h"
#include "bench/winding_route.h"
#include "exchange/route_files.h"

namespace cheheng::route {
namespace {

std::string gPython = "/usr/bin/python3";

struct Files {
    std::filesystem::path dir, folder;
};

const Files& files() {
    static const Files f = [] {
        Files out;
        out.dir =
            std::filesystem::temp_directory_path() / ("cheheng-stake-book-" + std::to_string(::getpid()));
        std::filesystem::create_directories(out.dir);
        out.folder = out.dir / "road";
        RouteTables t;
        t.plan = bench::windingElements(bench::windingElementsCovering(1100000));
        exchange::writeRouteFolder(out.folder, t);
        return out;
    }();
    return f;
}

// Writes the workbook of `stations` stations; its path.
std::filesystem::path writeBook(benchmark::State& state, int stations) {
    const std::filesystem::path book = files().dir / ("stakes-" + std::to_string(stations) + ".xlsx");
    rusage used{};
    for (auto _ : state)
        bench::runFiltering({CHEHENG_ROUTE_PROGRAM, "stakes", files().folder.string(), "--interval", "1",
                             "--to", std::to_string(stations - 1), "--offsets", "-7.5,7.5", "--format",
                             "xlsx", "-o", book.string()},
                            "/dev/null", &used);
    state.counters["peak_kib"] = static_cast<double>(used.ru_maxrss);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(book));
    return book;
}

void BM_StakeWorkbook100k(benchmark::State& state) {
    writeBook(state, 100000);
}
void BM_StakeWorkbook1M(benchmark::State& state) {
    writeBook(state, 1000000);
}

void BM_OpenpyxlWriteOnly100k(benchmark::State& state) {
    const std::filesystem::path source = files().dir / "stakes-100000.xlsx";
    if (!std::filesystem::exists(source)) {
        bench::runFiltering({CHEHENG_ROUTE_PROGRAM, "stakes", files().folder.string(), "--interval", "1",
                             "--to", "99999", "--offsets", "-7.5,7.5", "--format", "xlsx", "-o",
                             source.string()},
                            "/dev/null");
    }
    static bench::ChildProcess peer({gPython, CHEHENG_OPENPYXL_STAKES_PEER});
    static const bool ready = peer.readLine() == "ready";
    if (!ready) throw std::runtime_error("the openpyxl peer did not start");
    const std::string target = (files().dir / "openpyxl.xlsx").string();
    for (auto _ : state) {
        peer.sendLine(source.string() + " " + target);
        state.SetIterationTime(std::stod(peer.readLine()));
    }
}

BENCHMARK(BM_StakeWorkbook100k)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StakeWorkbook1M)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenpyxlWriteOnly100k)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
} // namespace cheheng::route

int main(int argc, char** argv) {
    // --python=PATH: the interpreter of the peer (scripts/bench.sh gives the one
    // that imports openpyxl).
    std::vector<char*> rest;
    for (int k = 0; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg.rfind("--python=", 0) == 0)
            cheheng::route::gPython = arg.substr(9);
        else
            rest.push_back(argv[k]);
    }
    int count = static_cast<int>(rest.size());
    using cheheng::bench::Goal;
    const int status = cheheng::bench::runWithRatios(
        count, rest.data(),
        {
            {"stake workbook, peak memory 10^6 / 10^5 stations", "BM_StakeWorkbook1M", "BM_StakeWorkbook100k",
             Goal::AtMost, 1.05, "peak_kib"},
            {"stake workbook 10^5 stations / openpyxl write-only", "BM_StakeWorkbook100k",
             "BM_OpenpyxlWriteOnly100k", Goal::AtMost, 0.2},
        });
    std::filesystem::remove_all(cheheng::route::files().dir);
    return status;
}
