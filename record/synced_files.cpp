/*
 * Makes file changes last through a power failure by flushing them to the disk, and reports a
 * failed write as std::system_error with the path in its text. The overrides at the end call one
 * of two sets of helpers, built on the C runtime for Windows and on POSIX calls elsewhere. The
 * order matters to a save: the new file is written and flushed first, then renamed, because
 * replace does not flush the data of the file it moves.
 */
#include "synced_files.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace cheheng {

namespace {

[[noreturn]] void fail(int error, const std::filesystem::path& path) {
    throw std::system_error(error, std::generic_category(), utf8Path(path));
}

#ifdef _WIN32

void writeSynced(const std::filesystem::path& path, std::string_view bytes, bool append) {
    FILE* file = _wfopen(path.c_str(), append ? L"ab" : L"wb");
    if (!file) fail(errno, path);
    // fflush comes before _commit, which flushes only what has already left the stdio buffer.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
                         std::fflush(file) == 0 && (bytes.empty() || _commit(_fileno(file)) == 0);
    // Taken before fclose, which may set errno itself, so that the first failure is the one
    // reported.
    const int error = errno;
    if (std::fclose(file) != 0 && written) fail(errno, path);
    if (!written) fail(error, path);
}

void syncDirectory(const std::filesystem::path&) {} // NTFS keeps the rename with the file

void syncFile(const std::filesystem::path& path) {
    // _commit needs a writable descriptor; "r+b" gives one without creating or emptying the file.
    FILE* file = _wfopen(path.c_str(), L"r+b");
    if (!file) fail(errno, path);
    const bool synced = _commit(_fileno(file)) == 0;
    const int error = errno;
    std::fclose(file);
    if (!synced) fail(error, path);
}

#else

void writeSynced(const std::filesystem::path& path, std::string_view bytes, bool append) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0666);
    if (fd < 0) fail(errno, path);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            fail(error, path);
        }
        // write may take fewer bytes than asked: 10 given and 6 taken leaves 4 for the next round.
        done += static_cast<std::size_t>(n);
    }
    if (!bytes.empty() && ::fsync(fd) != 0) { // an empty file has nothing to lose
        const int error = errno;
        ::close(fd);
        fail(error, path);
    }
    if (::close(fd) != 0) fail(errno, path);
}

void syncFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) fail(errno, path);
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        fail(error, path);
    }
    if (::close(fd) != 0) fail(errno, path);
}

// The new name lasts only once the directory itself is on the disk.
void syncDirectory(const std::filesystem::path& file) {
    // A bare name such as "date.xlsx" has an empty parent path, which cannot be opened.
    const std::filesystem::path dir =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

#endif

} // namespace

void SyncedFiles::writeBytes(const std::filesystem::path& path, std::string_view bytes, bool append) {
    writeSynced(path, bytes, append);
}

void SyncedFiles::truncate(const std::filesystem::path& path, std::uintmax_t size) {
    DiskFiles::truncate(path, size);
    syncFile(path);
}

void SyncedFiles::replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    DiskFiles::replace(from, to);
    syncDirectory(to);
}

} // namespace cheheng
