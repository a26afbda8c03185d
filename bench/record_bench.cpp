// The record workbook: loading and saving a full record, against openpyxl loading,
// changing and saving the same file in the same run. Twice: with the writes kept
// in memory (the work of the program itself) and on the real disk as the window
// writes it, each save forced onto the disk before the new file replaces the old.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench/child_process.h"
#include "bench/full_record.h"
#include "bench/ratio_report.h"
#include "record/record_workbook.h"
#include "record/synced_files.h"

namespace cheheng {
namespace {

namespace fs = std::filesystem;

std::string gPython = "/usr/bin/python3";

// A place of its own for each side, each holding the same full record.
struct Places {
    fs::path root;
    fs::path ours;
    fs::path peers;
    Places() {
        root = fs::temp_directory_path() / ("cheheng-record-bench-" + std::to_string(getpid()));
        ours = root / "ours";
        peers = root / "openpyxl";
        bench::writeFullRecord(ours);
        fs::create_directories(peers);
        fs::copy_file(ours / kRecordFileName, peers / kRecordFileName, fs::copy_options::overwrite_existing);
    }
    ~Places() {
        std::error_code error;
        fs::remove_all(root, error);
    }
};
Places& places() {
    static Places p;
    return p;
}

// Writes kept in memory: the record workbook does all its own work, the disk none.
class MemoryFiles final : public RecordFiles {
  public:
    void write(const fs::path& path, std::string_view bytes) override { files_[path] = bytes; }
    void append(const fs::path& path, std::string_view bytes) override { files_[path] += bytes; }
    void replace(const fs::path& from, const fs::path& to) override {
        files_[to] = std::move(files_[from]);
        files_.erase(from);
    }

  private:
    std::map<fs::path, std::string> files_;
};

// The files of the real disk, as the program writes them.
std::shared_ptr<RecordFiles> diskFiles() {
    return std::make_shared<SyncedFiles>();
}

void roundTrip(const std::shared_ptr<RecordFiles>& files) {
    const fs::path dir = places().ours;
    OpenedRecord opened;
    RecordWorkbook record = RecordWorkbook::open(dir, dir / "data", opened, files);
    std::vector<std::string> notices = record.save(opened.params, opened.log);
    benchmark::DoNotOptimize(notices);
}

void BM_RecordMemory(benchmark::State& state) {
    const auto files = std::make_shared<MemoryFiles>();
    for (auto _ : state)
        roundTrip(files);
}

void BM_RecordDisk(benchmark::State& state) {
    const auto files = diskFiles();
    for (auto _ : state)
        roundTrip(files);
}

// The save alone, as at exit.
void saveOnly(benchmark::State& state, const std::shared_ptr<RecordFiles>& files) {
    const fs::path dir = places().ours;
    OpenedRecord opened;
    RecordWorkbook record = RecordWorkbook::open(dir, dir / "data", opened, files);
    for (auto _ : state) {
        std::vector<std::string> notices = record.save(opened.params, opened.log);
        benchmark::DoNotOptimize(notices);
    }
}
void BM_SaveMemory(benchmark::State& state) {
    saveOnly(state, std::make_shared<MemoryFiles>());
}
void BM_SaveDisk(benchmark::State& state) {
    saveOnly(state, diskFiles());
}

bench::ChildProcess& peer() {
    static bench::ChildProcess child = [] {
        places();
        return bench::ChildProcess({gPython, CHEHENG_OPENPYXL_PEER});
    }();
    static const bool ready = child.readLine() == "ready";
    if (!ready) throw std::runtime_error("the openpyxl peer did not start");
    return child;
}

void openpyxl(benchmark::State& state, const char* mode) {
    const std::string request = std::string(mode) + " " + (places().peers / kRecordFileName).string();
    for (auto _ : state) {
        peer().sendLine(request);
        state.SetIterationTime(std::stod(peer().readLine()));
    }
}
void BM_OpenpyxlMemory(benchmark::State& state) {
    openpyxl(state, "memory");
}
void BM_OpenpyxlDisk(benchmark::State& state) {
    openpyxl(state, "disk");
}

BENCHMARK(BM_RecordMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenpyxlMemory)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenpyxlDisk)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace cheheng

int main(int argc, char** argv) {
    // --python=PATH: the interpreter that imports openpyxl (Debian's by default).
    int kept = 1;
    for (int k = 1; k < argc; ++k) {
        if (std::strncmp(argv[k], "--python=", 9) == 0)
            cheheng::gPython = argv[k] + 9;
        else
            argv[kept++] = argv[k];
    }
    argc = kept;
    using cheheng::bench::Goal;
    return cheheng::bench::runWithRatios(
        argc, argv,
        {
            {"openpyxl / load+save, in memory", "BM_OpenpyxlMemory", "BM_RecordMemory", Goal::AtLeast, 20},
            {"openpyxl / load+save, real disk with fsync", "BM_OpenpyxlDisk", "BM_RecordDisk", Goal::AtLeast,
             20},
        });
}
