#pragma once
// Whole files in and out, for the readers and writers of this library.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace cheheng::exchange {

// A path as UTF-8 text, for messages; and a path from UTF-8 text (a name typed on
// the command line or in a file), never read in the system's code page.
std::string pathText(const std::filesystem::path& path);
std::filesystem::path pathFromText(std::string_view text);

// The bounds every reader keeps to, far above any real design, so that no file
// (or standard input) makes the program work or hold without end. A setting: the
// program may change them before it reads.
struct InputLimits {
    std::uintmax_t fileBytes = std::uintmax_t{256} << 20; // a route, point or query file
    std::size_t lineBytes = std::size_t{1} << 20;         // one line of a text file or of standard input
};
InputLimits& inputLimits();

// A file's bytes, or nullopt with `why` saying in Chinese why it cannot be read
// ("文件不存在", "这是一个文件夹，不是文件", "无法读取文件", a file that is no regular
// file (a device, a FIFO), one past inputLimits().fileBytes, "内存不足").
std::optional<std::string> readFileBytes(const std::filesystem::path& path, std::string& why);

// Bytes in a buffer that is not filled before they are read into it: a reader that
// parses a large file in place pays for its bytes once.
class FileBytes {
  public:
    FileBytes() = default;
    explicit FileBytes(std::string_view bytes);
    char* data() { return data_.get(); }
    const char* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    std::string_view view() const { return {data_.get(), size_}; }
    // The first min(n, size()) bytes kept; those past the old size not set.
    void resize(std::size_t n);

  private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0, capacity_ = 0;
};

// The same as readFileBytes, with the same limit, checks and messages, in a
// FileBytes.
std::optional<FileBytes> readFileBuffer(const std::filesystem::path& path, std::string& why);

// What `read` gives, or, where memory runs out on the way (a file too large or too
// complex for the machine), what `outOfMemory` makes of it: a reader says "内存不足"
// and the program goes on.
template <class Read, class OutOfMemory>
auto withinMemory(Read read, OutOfMemory outOfMemory) -> decltype(read()) {
    try {
        return read();
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}
inline constexpr const char* kOutOfMemory = "内存不足（文件太大或太复杂），未能读完";

// The number (from 1) of the first line of `text` longer than inputLimits().lineBytes,
// lines ending at LF, CR LF or a lone CR; 0 when there is none. And the message for
// such a line, without what is done about it.
int overlongLine(std::string_view text);
std::string overlongLineText();

// Writes an output file as record/output_file.h says (a regular file replaced whole
// keeping its mode and owner, a link followed, a device or FIFO written into). `write`
// fills the stream it is given. Throws std::runtime_error when the disk fails (the
// message in Chinese, naming the file and the cause), and lets what `write` throws
// through; either way the new file is removed again and `path` is as it was.
void writeFileReplacing(const std::filesystem::path& path, const std::function<void(std::ostream&)>& write);

// The same for bytes in hand, forced onto the disk before they take the old file's
// place, as the record workbook is saved.
void writeFileSynced(const std::filesystem::path& path, std::string_view bytes);

} // namespace cheheng::exchange
