#pragma once
// Whole files in and out, for the readers and writers of this library.
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace cheheng::exchange {

// A path as UTF-8 text, for messages.
std::string pathText(const std::filesystem::path& path);

// A file's bytes, or nullopt with `why` saying in Chinese why it cannot be read
// ("文件不存在", "这是一个文件夹，不是文件", "无法读取文件").
std::optional<std::string> readFileBytes(const std::filesystem::path& path, std::string& why);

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
