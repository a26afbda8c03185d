/*
 * Runs the registered benchmarks through a console reporter that stores each repetition under its
 * benchmark's name, then turns the stored runs into a table of ratios. Arguments are completed
 * with defaults first, the run fills the reporter, and only then can ratios be read from it. A
 * ratio with no usable pair of repetitions is printed as "not run".
 */
#include "ratio_report.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace cheheng::bench {
namespace {

// Forwards the aggregates to the console and keeps every repetition.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : benchmark::ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown;
        for (const Run& run : runs) {
            if (run.error_occurred) failed_ = true;
            // Of the aggregates only the median and the coefficient of variation reach the
            // console, and none is stored, so a ratio is built from single repetitions alone.
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median" || run.aggregate_name == "cv") shown.push_back(run);
                continue;
            }
            repetitions_[run.run_name.function_name].push_back(run);
            if (run.repetitions <= 1) shown.push_back(run); // no aggregates to show instead
        }
        if (!shown.empty()) benchmark::ConsoleReporter::ReportRuns(shown);
    }

    // The value of one repetition: seconds per iteration, or a counter.
    static double valueOf(const Run& run, const std::string& counter) {
        // The accumulated time covers all iterations of the repetition, hence the division.
        if (counter.empty()) return run.real_accumulated_time / static_cast<double>(run.iterations);
        const auto found = run.counters.find(counter);
        // A counter the run lacks counts as 0; on the baseline side, ratios() then drops the pair.
        return found == run.counters.end() ? 0 : found->second.value;
    }

    std::vector<double> ratios(const Ratio& wanted) const {
        std::vector<double> out;
        const auto subject = repetitions_.find(wanted.subject);
        const auto baseline = repetitions_.find(wanted.baseline);
        if (subject == repetitions_.end() || baseline == repetitions_.end()) return out;
        // Repetitions pair by index, so the surplus of the longer side is ignored: 9 against 7
        // gives at most 7 ratios.
        const std::size_t n = std::min(subject->second.size(), baseline->second.size());
        for (std::size_t k = 0; k < n; ++k) {
            const double below = valueOf(baseline->second[k], wanted.counter);
            if (below > 0) out.push_back(valueOf(subject->second[k], wanted.counter) / below);
        }
        return out;
    }

    bool failed() const { return failed_; }

  private:
    std::map<std::string, std::vector<Run>> repetitions_;
    bool failed_ = false;
};

// Takes a copy because it sorts. The values must not be empty, or n / 2 - 1 would wrap round; the
// caller checks. Nine values give the one at index 4; {1, 2, 3, 10} gives 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Matches by prefix, so "--benchmark_repetitions=3" is found by the name without its value.
bool hasFlag(int argc, char** argv, const char* flag) {
    for (int k = 1; k < argc; ++k)
        if (std::strncmp(argv[k], flag, std::strlen(flag)) == 0) return true;
    return false;
}

} // namespace

int runWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
    std::vector<char*> args(argv, argv + argc);
    // Writable arrays, since the argument list holds char* and a string literal is const.
    static char repetitions[] = "--benchmark_repetitions=9";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    if (!hasFlag(argc, argv, "--benchmark_repetitions")) args.push_back(repetitions);
    if (!hasFlag(argc, argv, "--benchmark_enable_random_interleaving")) args.push_back(interleaving);
    int count = static_cast<int>(args.size());
    // Added after counting: the terminating null is not an argument.
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    // Initialize has removed the flags it knows; anything left over ends the program before a
    // benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%-58s %8s %17s %8s\n", "ratio", "median", "lowest-highest", "goal");
    for (const Ratio& wanted : ratios) {
        const std::vector<double> values = reporter.ratios(wanted);
        if (values.empty()) {
            std::printf("%-58s %8s\n", wanted.title.c_str(), "not run");
            continue;
        }
        const double figure = median(values);
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        // The bound itself meets the goal: a figure of 2 passes AtMost 2.
        const bool met = wanted.goal == Goal::AtMost ? figure <= wanted.bound : figure >= wanted.bound;
        char goal[32];
        std::snprintf(goal, sizeof goal, "%s%g", wanted.goal == Goal::AtMost ? "<=" : ">=", wanted.bound);
        std::printf("%-58s %8.3f %8.3f-%-8.3f %8s  %s\n", wanted.title.c_str(), figure, *low, *high, goal,
                    met ? "met" : "MISSED");
    }
    std::fflush(stdout);
    return reporter.failed() ? 1 : 0;
}

} // namespace cheheng::bench
