#pragma once
// A file written as it grows, for output too large to hold whole (a stake list's
// workbook of 10⁶ stations): the bytes go into a new file beside its place as they
// come, and only commit() puts that file in the place, forced onto the disk first,
// as the record workbook is saved. Until then, and when anything fails, the file at
// `path` is as it was and the new file is removed again. Where `path` is a symbolic
// link, the file it leads to is written and the link stays.
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace cheheng::exchange {

class StreamedFile {
  public:
    // Opens the new file. Throws std::runtime_error with a Chinese message naming
    // `path` when it cannot be made.
    explicit StreamedFile(const std::filesystem::path& path);
    StreamedFile(const StreamedFile&) = delete;
    StreamedFile& operator=(const StreamedFile&) = delete;
    // Removes the new file when it was not committed.
    ~StreamedFile();

    // Throws as the constructor when the disk fails.
    void write(std::string_view bytes);
    // Forces the bytes onto the disk and puts the file in its place; throws as
    // write, the old file then as it was.
    void commit();

  private:
    [[noreturn]] void fail(int error);

    std::filesystem::path path_, target_, temporary_;
    std::FILE* file_ = nullptr;
};

} // namespace cheheng::exchange
