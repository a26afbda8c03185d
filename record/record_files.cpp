#include "record_files.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

namespace cheheng {
namespace {

[[noreturn]] void fail(int error, const std::filesystem::path& path) {
    throw std::system_error(error, std::generic_category(), utf8Path(path));
}

// Portable writing through the standard library. The program writes through the
// system's own calls instead, which also flush each file to the disk
// (SyncedFiles in record/synced_files.h).
void writeFile(const std::filesystem::path& path, std::string_view bytes, bool append) {
    // The stream need not set errno, so an old value is cleared first; otherwise a failure here
    // could be reported with the cause of an earlier one. EIO stands in when no cause is given.
    errno = 0;
    std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    if (!out) fail(errno ? errno : EIO, path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // write may only fill the buffer, so a full disk can first show at the flush or the close; the
    // state is checked after both.
    out.flush();
    if (!out) fail(errno ? errno : EIO, path);
    out.close();
    if (!out) fail(errno ? errno : EIO, path);
}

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
    // Filled from the right with leading zeros kept, so 0x2A becomes "000000000000002a".
    // removeLeftovers counts on exactly sixteen lower-case digits.
    for (int i = 15; i >= 0; --i, value >>= 4)
        digits[i] = "0123456789abcdef"[value & 0xF];
    digits[16] = '\0';
    return digits;
}

} // namespace

void DiskFiles::writeBytes(const std::filesystem::path& path, std::string_view bytes, bool append) {
    writeFile(path, bytes, append);
}

void DiskFiles::write(const std::filesystem::path& path, std::string_view bytes) {
    writeBytes(path, bytes, false);
}

void DiskFiles::append(const std::filesystem::path& path, std::string_view bytes) {
    // The file with its new end is written beside it and put in its place: a failed
    // write, a killed process or a power cut part-way leaves the file as it was,
    // never with a piece of a line at its end.
    std::string whole;
    std::error_code error;
    if (std::filesystem::exists(path, error)) {
        errno = 0;
        std::ifstream in(path, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in && !in.eof()) fail(errno ? errno : EIO, path);
    } else if (error) {
        // A check that failed is not a missing file: going on would replace an existing file with
        // the new bytes alone.
        throw std::system_error(error, utf8Path(path));
    }
    whole += bytes;
    writeReplacing(*this, path, whole);
}

void DiskFiles::replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    // `from` must lie on the same file system as `to`, which writeReplacing ensures by writing in
    // the target's own directory.
    std::filesystem::rename(from, to, error);
    if (error) throw std::system_error(error, utf8Path(to));
}

void RecordFiles::truncate(const std::filesystem::path& path, std::uintmax_t size) {
    std::error_code error;
    // resize_file would also lengthen a shorter file, so `size` has to be one the file had before.
    std::filesystem::resize_file(path, size, error);
    if (error) throw std::system_error(error, utf8Path(path));
}

void DiskFiles::truncate(const std::filesystem::path& path, std::uintmax_t size) {
    RecordFiles::truncate(path, size);
}

std::filesystem::path followLinks(const std::filesystem::path& path) {
    std::filesystem::path at = path;
    std::error_code error;
    // As the system does, no more than 40 links in a row.
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink(at, error); ++hops) {
        const std::filesystem::path next = std::filesystem::read_symlink(at, error);
        if (error) break;
        // A relative link counts from its own directory, not from the working directory: /a/x
        // leading to ../b/y gives /a/../b/y.
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return at;
}

void writeReplacing(RecordFiles& files, const std::filesystem::path& link, std::string_view bytes) {
    writeReplacing(files, link, bytes, [] { return true; });
}

bool writeReplacing(RecordFiles& files, const std::filesystem::path& link, std::string_view bytes,
                    const std::function<bool()>& beforeRename) {
    const std::filesystem::path target = followLinks(link);
    std::filesystem::path temporary = target;
    temporary += "." + uniqueSuffix() + ".tmp";
    try {
        files.write(temporary, bytes);
        if (!beforeRename()) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
        files.replace(temporary, target);
        return true;
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw;
    }
}

void removeLeftovers(const std::filesystem::path& link, std::chrono::seconds olderThan) {
    const std::filesystem::path target = followLinks(link);
    const std::string prefix = utf8Path(target.filename()) + ".";
    const auto now = std::filesystem::file_time_type::clock::now();
    std::error_code error;
    const std::filesystem::path dir =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        const std::string name = utf8Path(entry.path().filename());
        // For "date.xlsx." the name must have 10 + 16 + 4 = 30 characters, and the first one that
        // is not a hexadecimal digit after the prefix must be the dot at 26.
        if (name.size() != prefix.size() + 16 + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 4, 4, ".tmp") != 0 ||
            name.find_first_not_of("0123456789abcdef", prefix.size()) != name.size() - 4)
            continue;
        const auto written = entry.last_write_time(error);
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
#ifdef EDQUOT
    if (error == std::error_code(EDQUOT, std::generic_category())) return "超出了磁盘配额";
#endif
    if (error == E::no_such_device_or_address) return "没有程序在读这个管道或设备";
    if (error == E::filename_too_long) return "文件名太长";
    if (error == E::too_many_symbolic_link_levels) return "符号链接太多或成环";
    if (error == E::broken_pipe) return "读这个管道的程序已经结束";
    if (error == E::io_error) return "读写磁盘出错";
    return "系统错误 " + std::to_string(error.value());
}

} // namespace cheheng
