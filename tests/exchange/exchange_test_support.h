#pragma once
// What the exchange tests share: their fixtures, bytes of files, a directory of
// their own.
#include <filesystem>
#include <string>
#include <string_view>

namespace cheheng::exchange::test {

std::filesystem::path fixture(std::string_view name);
std::string readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, std::string_view bytes);

// A new empty directory, removed with what it holds when the object goes.
class TemporaryDirectory {
  public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // A path inside, named in UTF-8 (as the tests' literals are, on every system).
    std::filesystem::path operator/(std::string_view name) const;

  private:
    std::filesystem::path path_;
};

} // namespace cheheng::exchange::test
