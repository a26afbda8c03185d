#include "output_file.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <streambuf>
#include <vector>

#include "record_files.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cheheng {

namespace fs = std::filesystem;

namespace {

// The new files being written, for a signal handler to remove: plain pointers to
// their names, each set while its OutputFile lives.
std::array<std::atomic<const char*>, 32> pending{};

int enlist(const char* name) {
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const char* empty = nullptr;
        if (pending[i].compare_exchange_strong(empty, name)) return static_cast<int>(i);
    }
    return -1; // more than the handler keeps: removed on the ordinary ways out only
}

void delist(int slot) {
    if (slot >= 0) pending[static_cast<std::size_t>(slot)].store(nullptr);
}

// Sixteen hexadecimal digits, different for every call in every process.
std::string uniqueName() {
    static std::atomic<unsigned long long> counter{0};
    static const unsigned long long seed = [] {
        std::random_device device;
        return (static_cast<unsigned long long>(device()) << 32) ^ device();
    }();
    unsigned long long value = seed ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    char digits[17];
    for (int i = 15; i >= 0; --i, value >>= 4)
        digits[i] = "0123456789abcdef"[value & 0xF];
    digits[16] = '\0';
    return digits;
}

[[noreturn]] void fail(int error, const fs::path& path) {
    throw std::system_error(error ? error : EIO, std::generic_category(), utf8Path(path));
}

#ifndef _WIN32
// A stream buffer writing into a file descriptor, keeping the first failure's cause.
class DescriptorBuffer : public std::streambuf {
  public:
    void attach(int fd) {
        fd_ = fd;
        setp(bytes_.data(), bytes_.data() + bytes_.size());
    }
    int error() const { return error_; }
    bool flushAll() { return sync() == 0; }

  protected:
    int_type overflow(int_type c) override {
        if (!drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return drain() ? 0 : -1; }

  private:
    bool drain() {
        if (error_) return false;
        const char* at = pbase();
        while (at < pptr()) {
            const ssize_t n = ::write(fd_, at, static_cast<std::size_t>(pptr() - at));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error_ = n < 0 ? errno : EIO;
                return false;
            }
            at += n;
        }
        setp(bytes_.data(), bytes_.data() + bytes_.size());
        return true;
    }

    std::vector<char> bytes_ = std::vector<char>(1 << 16);
    int fd_ = -1;
    int error_ = 0;
};

bool writeAll(int fd, const char* at, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}
#endif

} // namespace

#ifndef _WIN32

struct OutputFile::State {
    fs::path given;        // as the caller named it, for messages
    fs::path target;       // the file replaced or written into
    std::string temporary; // the new file beside it; empty when written directly
    int fd = -1;
    int slot = -1;
    bool direct = false;
    bool linked = false; // a regular file of several hard links: copied into
    bool done = false;
    DescriptorBuffer buffer;
    std::ostream out{&buffer};

    ~State() {
        if (fd >= 0) ::close(fd);
        delist(slot);
        if (!temporary.empty() && !done) ::unlink(temporary.c_str());
    }
};

OutputFile::OutputFile(const fs::path& target) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.given = target;
    struct stat old {};
    bool existed = ::stat(target.c_str(), &old) == 0;
    if (!existed && errno != ENOENT) fail(errno, target);
    if (existed && S_ISDIR(old.st_mode)) fail(EISDIR, target);
    if (existed && !S_ISREG(old.st_mode)) {
        // A device, a FIFO, a socket: written into, never replaced.
        s.direct = true;
        s.target = target;
        do
            s.fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        while (s.fd < 0 && errno == EINTR);
        if (s.fd < 0) fail(errno, target);
        s.buffer.attach(s.fd);
        return;
    }
    // The file the path leads to, through its symbolic links; the new file goes
    // beside that file.
    s.target = followLinks(target);
    if (existed) {
        if (char* real = ::realpath(target.c_str(), nullptr)) {
            s.target = real;
            std::free(real);
        }
    }
    // A file its owner made read-only is not replaced behind its back, as the shell
    // would not write into it.
    if (existed && ::access(s.target.c_str(), W_OK) != 0) fail(errno, target);
    s.temporary = s.target.string() + "." + uniqueName() + ".tmp";
    s.slot = enlist(s.temporary.c_str());
    s.fd = ::open(s.temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, existed ? 0600 : 0666);
    if (s.fd < 0) {
        const int error = errno;
        s.temporary.clear(); // not made: nothing to remove
        fail(error, target);
    }
    if (existed) {
        s.linked = old.st_nlink > 1;
        // The owner first: a change of owner clears the set-id bits that the mode
        // then puts back. Where the process may not give the file away, it keeps
        // the group at least where it may.
        if (::fchown(s.fd, old.st_uid, old.st_gid) != 0) {
            [[maybe_unused]] const int ignored = ::fchown(s.fd, static_cast<uid_t>(-1), old.st_gid);
        }
        if (::fchmod(s.fd, old.st_mode & 07777) != 0) fail(errno, target);
    }
    s.buffer.attach(s.fd);
}

OutputFile::~OutputFile() = default;

std::ostream& OutputFile::stream() {
    return state_->out;
}

bool OutputFile::direct() const {
    return state_->direct;
}

void OutputFile::commit(bool sync) {
    State& s = *state_;
    s.out.flush();
    if (!s.buffer.flushAll() || !s.out) fail(s.buffer.error(), s.given);
    if (s.direct) {
        const int fd = s.fd;
        s.fd = -1;
        if (::close(fd) != 0 && errno != EINTR) fail(errno, s.given);
        s.done = true;
        return;
    }
    if (sync && ::fsync(s.fd) != 0) fail(errno, s.given);
    if (s.linked) {
        // Every name of the file keeps leading to it: the whole new bytes, written
        // and read back beside it, are copied into it.
        const int into = ::open(s.target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (into < 0) fail(errno, s.given);
        std::vector<char> chunk(1 << 16);
        off_t at = 0;
        for (;;) {
            const ssize_t n = ::pread(s.fd, chunk.data(), chunk.size(), at);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 || (n > 0 && !writeAll(into, chunk.data(), static_cast<std::size_t>(n)))) {
                const int error = errno;
                ::close(into);
                fail(error, s.given);
            }
            if (n == 0) break;
            at += n;
        }
        if ((sync && ::fsync(into) != 0) || ::close(into) != 0) fail(errno, s.given);
        return; // the new file is removed as the state goes
    }
    const int fd = s.fd;
    s.fd = -1;
    if (::close(fd) != 0) fail(errno, s.given);
    if (::rename(s.temporary.c_str(), s.target.c_str()) != 0) fail(errno, s.given);
    s.done = true;
    delist(s.slot);
    s.slot = -1;
    if (sync) {
        const fs::path dir = s.target.has_parent_path() ? s.target.parent_path() : fs::path(".");
        const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (d >= 0) {
            ::fsync(d);
            ::close(d);
        }
    }
}

void removePendingOutputs() noexcept {
    for (auto& name : pending)
        if (const char* n = name.load()) ::unlink(n);
}

namespace {
void endOnSignal(int number) {
    removePendingOutputs();
    ::signal(number, SIG_DFL);
    ::raise(number);
}
} // namespace

void removeOutputsOnSignals() {
    ::signal(SIGXFSZ, SIG_IGN);
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction now {};
        if (::sigaction(number, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;
        struct sigaction ending {};
        ending.sa_handler = endOnSignal;
        sigemptyset(&ending.sa_mask);
        ::sigaction(number, &ending, nullptr);
    }
}

#else // Windows: no devices or FIFOs to write into; the new file renamed in place.

struct OutputFile::State {
    fs::path given, target, temporary;
    std::ofstream out;
    int slot = -1;
    std::string name;
    bool done = false;
    ~State() {
        if (out.is_open()) out.close();
        delist(slot);
        std::error_code ignored;
        if (!done && !temporary.empty()) fs::remove(temporary, ignored);
    }
};

OutputFile::OutputFile(const fs::path& target) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.given = target;
    std::error_code error;
    if (fs::is_directory(target, error)) fail(EISDIR, target);
    s.target = followLinks(target);
    s.temporary = s.target;
    s.temporary += "." + uniqueName() + ".tmp";
    s.name = s.temporary.string();
    s.slot = enlist(s.name.c_str());
    s.out.open(s.temporary, std::ios::binary | std::ios::trunc);
    if (!s.out) fail(errno, target);
}

OutputFile::~OutputFile() = default;

std::ostream& OutputFile::stream() {
    return state_->out;
}

bool OutputFile::direct() const {
    return false;
}

void OutputFile::commit(bool) {
    State& s = *state_;
    s.out.flush();
    if (!s.out) fail(errno, s.given);
    s.out.close();
    if (!s.out) fail(errno, s.given);
    std::error_code error;
    fs::rename(s.temporary, s.target, error);
    if (error) throw std::system_error(error, utf8Path(s.given));
    s.done = true;
}

void removePendingOutputs() noexcept {
    for (auto& name : pending)
        if (const char* n = name.load()) std::remove(n);
}

namespace {
void endOnSignal(int number) {
    removePendingOutputs();
    std::signal(number, SIG_DFL);
    std::raise(number);
}
} // namespace

void removeOutputsOnSignals() {
    for (const int number : {SIGINT, SIGTERM})
        std::signal(number, endOnSignal);
}

#endif

void writeOutputFile(const fs::path& target, const std::function<void(std::ostream&)>& write, bool sync) {
    OutputFile file(target);
    write(file.stream());
    file.commit(sync);
}

std::string outputFailure(const fs::path& target, const std::error_code& error) {
    std::error_code ignored;
    const bool kept = fs::is_regular_file(target, ignored);
    return "无法写入文件“" + utf8Path(target) + "”（" + describeFailure(error) + "）" +
           (kept ? "，原文件保持不变" : "");
}

} // namespace cheheng
