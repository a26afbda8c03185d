/*
 * Runs other programs for the benchmarks and collects their output and resource use. ChildProcess
 * talks to its child line by line over two pipes, until wait ends the child's input and collects
 * its usage. runFiltering does a whole run in one call: a file as input, the output counted and
 * dropped.
 */
#include "child_process.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace cheheng::bench {
namespace {

// The posix_spawn functions return their error number rather than set errno, so the result itself
// becomes the error code.
void check(int result, const char* what) {
    if (result != 0) throw std::system_error(result, std::generic_category(), what);
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe");
    posix_spawn_file_actions_t actions;
    check(posix_spawn_file_actions_init(&actions), "posix_spawn_file_actions_init");
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    // The actions run in the child in the order added, so the copies to 0 and 1 exist before the
    // originals close. A child still holding toChild[1] would never see the end of its own input.
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
        posix_spawn_file_actions_addclose(&actions, fd);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // args borrows the strings of argv, which outlive the call; argv must hold at least the
    // program's name, looked up on PATH.
    const int spawned = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends are closed here, as read would never report the end of output while this
    // process held fromChild[1].
    close(toChild[0]);
    close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
    // A constructor that throws gets no destructor call, so the remaining pipe ends are closed by
    // hand.
    if (spawned != 0) {
        close(in_);
        close(out_);
        pid_ = -1;
        throw std::system_error(spawned, std::generic_category(), "posix_spawn " + argv[0]);
    }
}

ChildProcess::~ChildProcess() {
    // A pid above 0 means wait has not run yet. Its exception is swallowed because one leaving a
    // destructor ends the program.
    if (pid_ > 0) {
        try {
            wait();
        } catch (...) {
        }
    }
    if (out_ >= 0) close(out_);
}

void ChildProcess::sendLine(const std::string& line) {
    const std::string text = line + "\n";
    std::size_t done = 0;
    // write may take only part of the text, so done marks where the next try starts.
    while (done < text.size()) {
        const ssize_t n = write(in_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::system_error(errno, std::generic_category(), "write to child");
        done += static_cast<std::size_t>(n);
    }
}

std::string ChildProcess::readLine() {
    for (;;) {
        // One read may bring several lines: after "a\nb\nc", the calls return a, then b without
        // reading, and c stays until its line break comes.
        const std::size_t end = buffered_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        char chunk[4096];
        const ssize_t n = read(out_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        // A last line without a line break is not returned; the call ends in this exception.
        if (n <= 0) throw std::runtime_error("the child process ended its output");
        buffered_.append(chunk, static_cast<std::size_t>(n));
    }
}

rusage ChildProcess::wait() {
    // Closing the input comes first: a child that reads until its input ends would otherwise never
    // exit, and wait4 would block.
    if (in_ >= 0) close(in_);
    in_ = -1;
    int status = 0;
    rusage usage{};
    pid_t waited;
    do {
        waited = wait4(pid_, &status, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    // Cleared before the check below can throw, so that the destructor does not wait a second
    // time.
    pid_ = -1;
    if (waited < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the child process failed");
    return usage;
}

std::size_t runFiltering(const std::vector<std::string>& argv, const std::string& input, rusage* usage) {
    int fromChild[2];
    if (pipe(fromChild) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    posix_spawn_file_actions_t actions;
    check(posix_spawn_file_actions_init(&actions), "posix_spawn_file_actions_init");
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    posix_spawn_file_actions_addclose(&actions, fromChild[1]);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fromChild[1]);
    if (spawned != 0) {
        close(fromChild[0]);
        throw std::system_error(spawned, std::generic_category(), "posix_spawn " + argv[0]);
    }
    std::size_t bytes = 0;
    static char chunk[1 << 16];
    // The output is drained before the wait, since a child facing a full pipe blocks and would
    // never exit.
    for (;;) {
        const ssize_t n = read(fromChild[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes += static_cast<std::size_t>(n);
    }
    close(fromChild[0]);
    int status = 0;
    rusage used{};
    while (wait4(pid, &status, 0, &used) < 0 && errno == EINTR) {
    }
    // A child killed by a signal counts as failed, like one with a nonzero status; usage is then
    // left untouched.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(argv[0] + " did not end with status 0");
    if (usage) *usage = used;
    return bytes;
}

long long monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The clock's start is arbitrary, so only differences between readings mean anything. 2 s and
    // 5 ns give 2000000005.
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

} // namespace cheheng::bench
