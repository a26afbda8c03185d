#pragma once
// The system's temporary directory (what std::filesystem::temp_directory_path
// gives), set to a directory of the test's own while a SystemTemporaryDirectory lives:
// TMPDIR on POSIX systems, TMP and TEMP on Windows (GetTempPathW reads them in
// that order).
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cheheng::test {

class SystemTemporaryDirectory {
  public:
    explicit SystemTemporaryDirectory(const std::filesystem::path& dir) {
#ifdef _WIN32
        for (const wchar_t* name : {L"TMP", L"TEMP"}) {
            const wchar_t* old = _wgetenv(name);
            kept_.emplace_back(name, old ? std::optional<std::wstring>(old) : std::nullopt);
            _wputenv_s(name, dir.wstring().c_str());
        }
#else
        const char* old = std::getenv("TMPDIR");
        kept_.emplace_back("TMPDIR", old ? std::optional<std::string>(old) : std::nullopt);
        setenv("TMPDIR", dir.c_str(), 1);
#endif
    }
    ~SystemTemporaryDirectory() {
        for (const auto& [name, old] : kept_) {
#ifdef _WIN32
            _wputenv_s(name.c_str(), old ? old->c_str() : L""); // "" removes it
#else
            if (old)
                setenv(name.c_str(), old->c_str(), 1);
            else
                unsetenv(name.c_str());
#endif
        }
    }
    SystemTemporaryDirectory(const SystemTemporaryDirectory&) = delete;
    SystemTemporaryDirectory& operator=(const SystemTemporaryDirectory&) = delete;

  private:
    std::vector<
        std::pair<std::filesystem::path::string_type, std::optional<std::filesystem::path::string_type>>>
        kept_;
};

} // namespace cheheng::test
