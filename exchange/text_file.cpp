#include "text_file.h"

#include <fstream>
#include <sstream>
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

std::optional<std::string> readFileBytes(const fs::path& path, std::string& why) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        why = "这是一个文件夹，不是文件";
        return std::nullopt;
    }
    if (!fs::exists(path, ec)) {
        why = "文件不存在";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "无法读取文件";
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) {
        why = "无法读取文件";
        return std::nullopt;
    }
    return std::move(bytes).str();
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
