/*
 * Puts bytes on disk and turns failures into messages. DiskFiles hands whole writes and appends to
 * writeFile, which has one body for Windows and one for POSIX and throws std::system_error
 * carrying the path. writeReplacing fills a temporary file beside the target through a RecordFiles
 * and then renames it over the target, which keeps its old content until that rename.
 * removeLeftovers recognises such temporary files by the name writeReplacing builds, so the two
 * must change together.
 */
#include "record_files.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cheheng {
namespace {

[[noreturn]] void fail(int error, const std::filesystem::path& path) {
    throw std::system_error(error, std::generic_category(), utf8Path(path));
}

#ifdef _WIN32

void writeFile(const std::filesystem::path& path, std::string_view bytes, bool append) {
    std::error_code unknown;
    const bool created = append && !std::filesystem::exists(path, unknown);
    FILE* file = _wfopen(path.c_str(), append ? L"ab" : L"wb");
    if (!file) fail(errno, path);
    const long long before = append ? _filelengthi64(_fileno(file)) : -1;
    // The chain stops at the first step that fails, so the errno saved below belongs to that step
    // and not to the clean-up.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
                         std::fflush(file) == 0 && (bytes.empty() || _commit(_fileno(file)) == 0);
    const int error = errno;
    // A failed append takes its part back off again, and the file it created.
    if (!written && before >= 0) _chsize_s(_fileno(file), before);
    if (std::fclose(file) != 0 && written) fail(errno, path);
    if (!written && created) _wremove(path.c_str());
    if (!written) fail(error, path);
}

#else

void writeFile(const std::filesystem::path& path, std::string_view bytes, bool append) {
    const int flags = O_WRONLY | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    // Opens without O_CREAT first, so that ENOENT tells the file is new. O_EXCL in the second open
    // makes sure this very call created it; otherwise the clean-up could unlink a file that
    // another process made in between.
    int fd = ::open(path.c_str(), flags);
    const bool created = fd < 0 && errno == ENOENT;
    if (created) fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
    if (fd < 0) fail(errno, path);
    // A failed append takes its part back off again, and the file it created: a full
    // disk leaves no piece of a line at the end of a file.
    struct stat before {};
    const bool sized = append && !created && ::fstat(fd, &before) == 0;
    // Does not return, since fail throws; without that the loop below would add a count of -1 to
    // done. The error comes in by value, before ftruncate, close and unlink can change errno.
    const auto failed = [&](int error) {
        if (sized) {
            const int undone = ::ftruncate(fd, before.st_size);
            (void)undone; // the failure itself is what is reported
        }
        ::close(fd);
        if (append && created) ::unlink(path.c_str());
        fail(error, path);
    };
    std::size_t done = 0;
    // write may take only a part: if it takes 60 of 100 bytes, done becomes 60 and the next call
    // offers the other 40.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed(errno);
        done += static_cast<std::size_t>(n);
    }
    if (!bytes.empty() && ::fsync(fd) != 0) failed(errno); // an empty file has nothing to lose
    if (::close(fd) != 0) fail(errno, path);
}

#endif

// Sixteen hexadecimal digits, different for every call in every process.
std::string uniqueSuffix() {
    static std::atomic<unsigned long long> counter{0};
    static const unsigned long long seed = [] {
        std::random_device device;
        return (static_cast<unsigned long long>(device()) << 32) ^ device();
    }();
    unsigned long long value =
        seed ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull) ^
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char digits[17];
    // Fills from the last digit with the lowest four bits and keeps leading zeros, so 0x2f ends in
    // "002f". removeLeftovers counts on the fixed length of 16.
    for (int i = 15; i >= 0; --i, value >>= 4)
        digits[i] = "0123456789abcdef"[value & 0xF];
    digits[16] = '\0';
    return digits;
}

} // namespace

void DiskFiles::write(const std::filesystem::path& path, std::string_view bytes) {
    writeFile(path, bytes, false);
}

void DiskFiles::append(const std::filesystem::path& path, std::string_view bytes) {
    writeFile(path, bytes, true);
}

void DiskFiles::replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    if (error) throw std::system_error(error, utf8Path(to));
#ifndef _WIN32
    // The new name lasts only once the directory itself is on the disk.
    const std::filesystem::path dir = to.has_parent_path() ? to.parent_path() : std::filesystem::path(".");
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#endif
}

void writeReplacing(RecordFiles& files, const std::filesystem::path& target, std::string_view bytes) {
    std::filesystem::path temporary = target;
    temporary += "." + uniqueSuffix() + ".tmp";
    try {
        files.write(temporary, bytes);
        files.replace(temporary, target);
    } catch (...) {
        // A failed removal is ignored, so that the caller gets the exception of the write or the
        // rename.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw;
    }
}

void removeLeftovers(const std::filesystem::path& target, std::chrono::seconds olderThan) {
    const std::string prefix = utf8Path(target.filename()) + ".";
    const auto now = std::filesystem::file_time_type::clock::now();
    std::error_code error;
    const std::filesystem::path dir =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        const std::string name = utf8Path(entry.path().filename());
        // For the target a.txt the prefix "a.txt." has 6 characters, so a match has 6 + 16 + 4 =
        // 26. The first character after the prefix that is no hexadecimal digit must be the dot of
        // ".tmp".
        if (name.size() != prefix.size() + 16 + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 4, 4, ".tmp") != 0 ||
            name.find_first_not_of("0123456789abcdef", prefix.size()) != name.size() - 4)
            continue;
        const auto written = entry.last_write_time(error);
        // A younger file may belong to a write still under way in another process.
        if (!error && now - written > olderThan) std::filesystem::remove(entry.path(), error);
    }
}

std::string utf8Path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path pathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string describeFailure(const std::error_code& error) {
#ifdef _WIN32
    // The bare numbers count only in the system category, which the rename in DiskFiles::replace
    // can report; fail throws errno values in the generic category, where the same numbers mean
    // something else.
    if (error.category() == std::system_category() && (error.value() == 32 || error.value() == 33))
        return "文件正被其他程序（例如电子表格程序）使用";
#endif
    using E = std::errc;
    if (error == E::permission_denied || error == E::operation_not_permitted) return "没有写入的权限";
    if (error == E::no_space_on_device) return "磁盘空间不足";
    if (error == E::read_only_file_system) return "磁盘是只读的";
    if (error == E::no_such_file_or_directory || error == E::not_a_directory) return "目录不存在";
    if (error == E::is_a_directory) return "同名的是一个目录";
    if (error == E::device_or_resource_busy || error == E::text_file_busy) return "文件正被其他程序使用";
    if (error == E::file_too_large) return "文件过大";
    if (error == E::io_error) return "读写磁盘出错";
    return "系统错误 " + std::to_string(error.value());
}

} // namespace cheheng
