#pragma once
// Every benchmark program of the project reports figures as ratios of two
// benchmarks measured in the same run: the subject and its floor or peer. Each
// benchmark is repeated, with the repetitions of all benchmarks interleaved in a
// random order, so that a load on the machine falls on both sides of a ratio alike.
// The k-th repetition of the subject is divided by the k-th of the baseline; the
// median of these ratios is the figure, printed with the lowest and the highest.
#include <string>
#include <utility>
#include <vector>

namespace cheheng::bench {

enum class Goal { AtMost, AtLeast };

struct Ratio {
    std::string title;    // what the figure says, for the table
    std::string subject;  // benchmark name (as registered) of the numerator
    std::string baseline; // benchmark name of the denominator
    Goal goal = Goal::AtMost;
    double bound = 0;
    // Empty: the real time per iteration. Otherwise the user counter of that name.
    std::string counter = {};
};

// Runs the registered benchmarks (9 interleaved repetitions unless the command
// line says otherwise), shows the median of each, then the ratios. Returns 0, or
// 1 when a benchmark failed; a missed goal is reported, not an error.
int runWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios);

} // namespace cheheng::bench
