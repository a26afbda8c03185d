// Start-up: from the moment the process is started to the window shown with a full
// record, against a Qt program that shows an empty window of the same size; and the
// peak memory of each. Both probes run headless unless the caller names a screen.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

#include "bench/child_process.h"
#include "bench/full_record.h"
#include "bench/ratio_report.h"

namespace cheheng {
namespace {

namespace fs = std::filesystem;

// The one line of the peer that shows text: the window's title.
const std::string kTitle = "澈衡测量综合程序";

struct Shown {
    double seconds = 0;
    double peakKiB = 0;
    int width = 0;
    int height = 0;
    // Resident when the window was shown, KiB: anonymous, mapped files, shared memory.
    double anonKiB = 0;
    double fileKiB = 0;
    double shmemKiB = 0;
};

Shown start(const std::vector<std::string>& argv) {
    const long long started = bench::monotonicNanoseconds();
    bench::ChildProcess probe(argv);
    std::istringstream line(probe.readLine());
    long long shownAt = 0;
    Shown out;
    line >> shownAt >> out.width >> out.height >> out.anonKiB >> out.fileKiB >> out.shmemKiB;
    out.peakKiB = static_cast<double>(probe.wait().ru_maxrss);
    out.seconds = static_cast<double>(shownAt - started) * 1e-9;
    return out;
}

// The record directory, with a full record; and the size of the program's window.
struct Setup {
    fs::path dir;
    int width = 0;
    int height = 0;
    Setup() {
        dir = fs::temp_directory_path() / ("cheheng-startup-bench-" + std::to_string(getpid()));
        bench::writeFullRecord(dir);
        // The first start fills the font caches; it is not measured.
        const Shown first = start({CHEHENG_PROBE_WINDOW, dir.string()});
        width = first.width;
        height = first.height;
        start({CHEHENG_PROBE_EMPTY, std::to_string(width), std::to_string(height), kTitle});
    }
    ~Setup() {
        std::error_code error;
        fs::remove_all(dir, error);
    }
};
Setup& setup() {
    static Setup s;
    return s;
}

// The peak, and where the memory was when the window showed (the start with the
// highest peak): the heap against the libraries and fonts mapped.
void measure(benchmark::State& state, const std::vector<std::string>& argv) {
    Shown highest;
    for (auto _ : state) {
        const Shown shown = start(argv);
        state.SetIterationTime(shown.seconds);
        if (shown.peakKiB >= highest.peakKiB) highest = shown;
    }
    state.counters["peak_KiB"] = highest.peakKiB;
    state.counters["anon_KiB"] = highest.anonKiB;
    state.counters["file_KiB"] = highest.fileKiB;
    state.counters["shmem_KiB"] = highest.shmemKiB;
}

void BM_StartWindow(benchmark::State& state) {
    measure(state, {CHEHENG_PROBE_WINDOW, setup().dir.string()});
}
void BM_StartEmpty(benchmark::State& state) {
    measure(state, {CHEHENG_PROBE_EMPTY, std::to_string(setup().width), std::to_string(setup().height)});
}

void BM_StartOneLine(benchmark::State& state) {
    measure(state,
            {CHEHENG_PROBE_EMPTY, std::to_string(setup().width), std::to_string(setup().height), kTitle});
}

BENCHMARK(BM_StartWindow)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartEmpty)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartOneLine)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace cheheng

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    using cheheng::bench::Goal;
    return cheheng::bench::runWithRatios(
        argc, argv,
        {
            {"start-up to window shown / empty Qt window", "BM_StartWindow", "BM_StartEmpty", Goal::AtMost,
             1.5},
            {"peak memory / empty Qt window", "BM_StartWindow", "BM_StartEmpty", Goal::AtMost, 1.3,
             "peak_KiB"},
            {"start-up / Qt window with one Chinese line", "BM_StartWindow", "BM_StartOneLine", Goal::AtMost,
             1.5},
            {"peak memory / Qt window with one Chinese line", "BM_StartWindow", "BM_StartOneLine",
             Goal::AtMost, 1.3, "peak_KiB"},
        });
}
