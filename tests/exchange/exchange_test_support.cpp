/*
 * Files are opened in binary and failures throw, so a test stops at a bad path instead of
 * comparing empty content. Names come in as UTF-8 and become paths through pathFromText.
 */
#include "exchange_test_support.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "exchange/text_file.h"

namespace cheheng::exchange::test {

namespace fs = std::filesystem;

fs::path fixture(std::string_view name) {
    return fs::path(CHEHENG_EXCHANGE_FIXTURES) / pathFromText(name);
}

std::string readBytes(const fs::path& path) {
    // Text mode would turn CRLF into LF on Windows, and the line-end cases would then test other
    // bytes.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + pathText(path));
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

void writeBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open is caught here too, as it leaves the stream in its fail state.
    if (!out) throw std::runtime_error("cannot write " + pathText(path));
}

fs::path TemporaryDirectory::operator/(std::string_view name) const {
    return path_ / pathFromText(name);
}

TemporaryDirectory::TemporaryDirectory() {
    std::random_device seed;
    path_ = fs::temp_directory_path() /
            ("cheheng-exchange-" + std::to_string(std::uniform_int_distribution<unsigned long long>()(seed)));
    fs::create_directories(path_);
}

TemporaryDirectory::~TemporaryDirectory() {
    // Given an error code, remove_all does not throw on a file it cannot delete; an exception
    // leaving a destructor would end the program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

} // namespace cheheng::exchange::test
