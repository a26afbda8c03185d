// The cost of a stake list: 10⁵ stations with two side stakes each, computed and
// written as the stake table, against writing the same rows from numbers computed
// beforehand (the floor: what the text alone costs); and the memory the list takes,
// the high-water of the bytes allocated while it runs, for 10⁴ stations against
// 10⁵, which a stream keeps the same.
//
// The road: 2,000 km of one pattern of ten elements (straight, transition, arc,
// transition, to the right, then the same to the left), a profile with a vertical
// curve every kilometre and a cross-section changing between crown and
// superelevation every 5 km, so that every stake has its elevation.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <vector>

#include "bench/ratio_report.h"
#include "bench/winding_route.h"
#include "exchange/stake_files.h"
#include "route/stakes.h"

// ---- The bytes allocated: live and high-water ---------------------------------------

namespace {

std::atomic<std::size_t> gLive{0}, gPeak{0};

// Each block carries its size ahead of it, so that delete knows what it frees.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* allocate(std::size_t size) {
    void* block = std::malloc(size + kHeader);
    if (!block) throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    const std::size_t live = gLive.fetch_add(size) + size;
    std::size_t peak = gPeak.load();
    while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
    }
    return static_cast<char*>(block) + kHeader;
}

void release(void* p) noexcept {
    if (!p) return;
    void* block = static_cast<char*>(p) - kHeader;
    gLive.fetch_sub(*static_cast<std::size_t*>(block));
    std::free(block);
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    release(p);
}

namespace cheheng::route {
namespace {

constexpr std::size_t kStations = 100000;
constexpr double kInterval = 20;

Route road() {
    const double length = kInterval * static_cast<double>(kStations) + 2000;
    RouteTables t;
    const ElementTable plan = bench::windingElements(bench::windingElementsCovering(length));
    double total = 0;
    for (const ElementRow& row : plan.rows)
        total += row.length;
    t.plan = plan;
    // A PVI every kilometre, 100 and 104 in turn (grades ±0.4 %), R 20000 (T 80 m).
    const double km = std::floor(total / 1000);
    for (double s = 0; s <= km; ++s) {
        const bool end = s == 0 || s == km;
        t.profile.rows.push_back({{s * 1000, 0},
                                  static_cast<long>(s) % 2 ? 104.0 : 100.0,
                                  end ? 0.0 : 20000.0,
                                  VerticalCurveKind::Parabola,
                                  0});
    }
    for (double s = 0; s < total; s += 5000) {
        SectionRow row;
        row.station = {s, 0};
        row.leftWidth = row.rightWidth = 7.5;
        const bool super = static_cast<long>(s / 5000) % 2;
        row.leftCrossfall = super ? -3 : 2;
        row.rightCrossfall = super ? 3 : 2;
        t.sections.rows.push_back(row);
    }
    Built<Route> built = Route::build(t);
    if (!built.ok()) throw std::runtime_error(built.errors.front().text);
    return std::move(*built.value);
}

const Route& theRoad() {
    static const Route r = road();
    return r;
}

StakeListOptions options(std::size_t stations) {
    StakeListOptions o;
    o.interval = kInterval;
    o.from = StationValue{0, 0};
    o.to = StationValue{kInterval * static_cast<double>(stations - 1), 0};
    o.offsets = {-7.5, 7.5};
    return o;
}

// A stream that keeps nothing, counting what it is given.
class Discard : public std::streambuf {
  public:
    std::size_t bytes = 0;

  protected:
    int_type overflow(int_type c) override {
        ++bytes;
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char*, std::streamsize n) override {
        bytes += static_cast<std::size_t>(n);
        return n;
    }
};

// Computes the list of `stations` and writes it; the bytes written.
std::size_t computeAndWrite(std::size_t stations) {
    Discard sink;
    std::ostream out(&sink);
    StakeList list(theRoad(), options(stations));
    exchange::StakeTableWriter writer(out);
    StakeRow row;
    while (list.next(row))
        writer.write(row);
    return sink.bytes;
}

const std::vector<StakeRow>& computedBeforehand() {
    static const std::vector<StakeRow> rows = [] {
        std::vector<StakeRow> out;
        StakeList list(theRoad(), options(kStations));
        out.reserve(list.estimatedRows());
        for (StakeRow row; list.next(row);)
            out.push_back(row);
        return out;
    }();
    return rows;
}

void BM_StakesComputedAndWritten(benchmark::State& state) {
    theRoad();
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = computeAndWrite(kStations);
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_StakesWrittenFromNumbers(benchmark::State& state) {
    const std::vector<StakeRow>& rows = computedBeforehand();
    std::size_t bytes = 0;
    for (auto _ : state) {
        Discard sink;
        std::ostream out(&sink);
        exchange::StakeTableWriter writer(out);
        for (const StakeRow& row : rows)
            writer.write(row);
        bytes = sink.bytes;
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// The high-water of the bytes allocated above what was live at the start.
void highWater(benchmark::State& state, std::size_t stations) {
    theRoad();
    std::size_t peak = 0;
    for (auto _ : state) {
        const std::size_t before = gLive.load();
        gPeak.store(before);
        benchmark::DoNotOptimize(computeAndWrite(stations));
        peak = gPeak.load() - before;
    }
    state.counters["peak_bytes"] = static_cast<double>(peak);
}

void BM_StakesMemory10k(benchmark::State& state) {
    highWater(state, kStations / 10);
}
void BM_StakesMemory100k(benchmark::State& state) {
    highWater(state, kStations);
}

BENCHMARK(BM_StakesComputedAndWritten)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StakesWrittenFromNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StakesMemory10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StakesMemory100k)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace cheheng::route

int main(int argc, char** argv) {
    using cheheng::bench::Goal;
    return cheheng::bench::runWithRatios(
        argc, argv,
        {
            {"stake list 1e5 x 3: computed+written / written", "BM_StakesComputedAndWritten",
             "BM_StakesWrittenFromNumbers", Goal::AtMost, 1.5},
            {"stake list allocation high-water, 1e5 / 1e4 stations", "BM_StakesMemory100k",
             "BM_StakesMemory10k", Goal::AtMost, 1.05, "peak_bytes"},
        });
}
