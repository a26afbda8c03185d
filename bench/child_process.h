#pragma once
// A child process with its standard input and output on pipes, for the peers that
// run beside a benchmark and for the start-up probes timed from outside.
#include <cstddef>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/types.h>

namespace cheheng::bench {

class ChildProcess {
  public:
    // Starts `argv[0]` (looked up on PATH) with the given arguments. Throws
    // std::system_error when it cannot be started.
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Writes a line to the child's standard input.
    void sendLine(const std::string& line);
    // The next line of its standard output without the newline; throws
    // std::runtime_error at end of output.
    std::string readLine();
    // Closes its standard input, waits for it to end and gives its resources
    // (ru_maxrss is its peak resident memory in KiB). Throws std::runtime_error
    // when it did not exit with status 0.
    rusage wait();

  private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string buffered_;
};

// Runs `argv[0]` (looked up on PATH) with its standard input read from the file
// `input` and its standard output read through a pipe and dropped, as a program
// streaming into another one is. Returns the bytes it wrote; throws
// std::runtime_error when it did not exit with status 0. With `usage`, its
// resources there (ru_maxrss its peak resident memory in KiB).
std::size_t runFiltering(const std::vector<std::string>& argv, const std::string& input,
                         rusage* usage = nullptr);

// CLOCK_MONOTONIC in nanoseconds: the same clock in every process of the machine.
long long monotonicNanoseconds();

} // namespace cheheng::bench
