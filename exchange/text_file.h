#pragma once
// Whole files in and out, for the readers and writers of this library.
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace cheheng::exchange {

// A path as UTF-8 text, for messages; and a path from UTF-8 text (a name typed on
// the command line or in a file), never read in the system's code page.
std::string pathText(const std::filesystem::path& path);
std::filesystem::path pathFromText(std::string_view text);

// A file's bytes, or nullopt with `why` saying in Chinese why it cannot be read
// ("文件不存在", "这是一个文件夹，不是文件", "无法读取文件").
std::optional<std::string> readFileBytes(const std::filesystem::path& path, std::string& why);

// Writes a file through a new file beside it, put in its place when whole, so that
// `path` holds its old bytes or its new ones and never a part. `write` fills the
// stream it is given. Throws std::runtime_error when the disk fails (the message in
// Chinese, naming the file), and lets what `write` throws through; either way the
// new file is removed again and `path` is as it was.
void writeFileReplacing(const std::filesystem::path& path, const std::function<void(std::ostream&)>& write);

// Writes `bytes` into `path` as the record workbook is saved (record/record_files.h):
// through a new file beside it, forced onto the disk and put in its place; where
// `path` is a symbolic link, into the file it leads to. Throws std::runtime_error
// with a Chinese message naming the file when the disk fails; `path` is then as it
// was.
void writeFileSynced(const std::filesystem::path& path, std::string_view bytes);

} // namespace cheheng::exchange
