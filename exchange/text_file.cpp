/*
 * Reads whole files into memory under a size limit and writes files through writeOutputFile,
 * putting failures into words. Reading checks what kind of file the path names, then its size, and
 * only then opens it; a failure gives nullopt and a reason in `why`, whereas the writers throw
 * std::runtime_error. Both readers share one template and differ only in the buffer they fill. The
 * limits sit in a single object that inputLimits() hands out by reference, so a change made
 * through it applies to later calls.
 */
#include "text_file.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <new>
#include <stdexcept>
#include <system_error>

#include "record/output_file.h"
#include "record/record_files.h"

namespace cheheng::exchange {

namespace fs = std::filesystem;

std::string pathText(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path pathFromText(std::string_view text) {
    return pathFromUtf8(text);
}

InputLimits& inputLimits() {
    static InputLimits limits;
    return limits;
}

namespace {
std::string megabytes(std::uintmax_t bytes) {
    // Rounds up, so a file one byte over a limit of 100 MB is shown as 101 MB and not as equal to
    // the limit.
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}
} // namespace

FileBytes::FileBytes(std::string_view bytes) {
    resize(bytes.size());
    // The data pointer of an empty view may be null, which memcpy must not be given.
    if (!bytes.empty()) std::memcpy(data_.get(), bytes.data(), bytes.size());
}

void FileBytes::resize(std::size_t n) {
    // Never without a buffer, so that data() is a place even for no bytes.
    if (n > capacity_ || !data_) {
        const std::size_t capacity = std::max<std::size_t>(n, 1);
        // The new bytes are left uninitialised, so whoever grows the buffer must fill them or cut
        // them off again, as readBounded does.
        std::unique_ptr<char[]> grown = std::make_unique_for_overwrite<char[]>(capacity);
        if (size_ > 0) std::memcpy(grown.get(), data_.get(), std::min(size_, n));
        data_ = std::move(grown);
        capacity_ = capacity;
    }
    size_ = n;
}

namespace {

// A file's bytes into `Bytes` (a std::string or a FileBytes: data(), size(),
// resize()), bounded by inputLimits().fileBytes.
template <class Bytes> std::optional<Bytes> readBounded(const fs::path& path, std::string& why) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) {
        why = "这是一个文件夹，不是文件";
        return std::nullopt;
    }
    if (!fs::exists(status)) {
        why = "文件不存在";
        return std::nullopt;
    }
    // A device or FIFO has no end to wait for (/dev/zero, a pipe nobody closes).
    if (!fs::is_regular_file(status)) {
        why = "不是普通文件（设备、管道之类不能作为线路或点文件读取）";
        return std::nullopt;
    }
    const std::uintmax_t limit = inputLimits().fileBytes;
    const std::uintmax_t size = fs::file_size(path, ec);
    const auto tooLarge = [&](std::uintmax_t bytes) {
        why = "文件过大（" + megabytes(bytes) + "，上限为 " + megabytes(limit) + "）";
        return std::nullopt;
    };
    // A size known to be too large is refused before any memory is taken. If the size cannot be
    // had, the read below enforces the limit.
    if (!ec && size > limit) return tooLarge(size);
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            why = "无法读取文件";
            return std::nullopt;
        }
        // Read to the limit and one byte more: a file that grows while it is read
        // is bounded too.
        Bytes bytes;
        // With the extra byte, a file of 10 bytes leaves a buffer of 11 unfilled, and the stream
        // meets the end without another round.
        bytes.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(ec ? limit : size, limit)) + 1);
        std::size_t got = 0;
        while (in && got < bytes.size()) {
            in.read(bytes.data() + got, static_cast<std::streamsize>(bytes.size() - got));
            got += static_cast<std::size_t>(in.gcount());
            // A full buffer means more may follow. With a limit of 100 and a first size of 10 it
            // grows 11, 22, 44, 88, 101; a 101st byte proves the file too large.
            if (got == bytes.size() && got <= limit)
                bytes.resize(std::min<std::uintmax_t>(got * 2, limit + 1));
        }
        if (in.bad()) {
            why = "无法读取文件";
            return std::nullopt;
        }
        if (got > limit) return tooLarge(got);
        bytes.resize(got);
        return bytes;
    } catch (const std::bad_alloc&) {
        why = "内存不足";
        return std::nullopt;
    }
}

} // namespace

std::optional<std::string> readFileBytes(const fs::path& path, std::string& why) {
    return readBounded<std::string>(path, why);
}

std::optional<FileBytes> readFileBuffer(const fs::path& path, std::string& why) {
    return readBounded<FileBytes>(path, why);
}

int overlongLine(std::string_view text) {
    const std::size_t limit = inputLimits().lineBytes;
    int line = 1;
    std::size_t start = 0;
    // Runs one step past the last character, so a final line without an ending is measured too.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size() || text[i] == '\n' || text[i] == '\r';
        if (!end) continue;
        if (i - start > limit) return line;
        // Steps over the LF of a CR LF, so that the pair ends one line and the numbers agree with
        // LineCounter's.
        if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        ++line;
        start = i + 1;
    }
    return 0;
}

std::string overlongLineText() {
    return "此行过长（超过 " + megabytes(inputLimits().lineBytes) + "），不像表格的一行";
}

void writeFileReplacing(const fs::path& path, const std::function<void(std::ostream&)>& write) {
    try {
        writeOutputFile(path, write, false);
    } catch (const std::system_error& e) {
        throw std::runtime_error(outputFailure(path, e.code()));
    }
}

void writeFileSynced(const fs::path& path, std::string_view bytes) {
    try {
        writeOutputFile(
            path,
            [&](std::ostream& out) { out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())); },
            true);
    } catch (const std::system_error& e) {
        throw std::runtime_error(outputFailure(path, e.code()));
    }
}

} // namespace cheheng::exchange
