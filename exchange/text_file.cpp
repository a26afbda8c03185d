#include "text_file.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "record/record_files.h"
#include "record/synced_files.h"

namespace cheheng::exchange {

namespace fs = std::filesystem;

std::string pathText(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path pathFromText(std::string_view text) {
    return pathFromUtf8(text);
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
    std::random_device seed;
    const auto suffix = std::to_string(std::uniform_int_distribution<unsigned long long>()(seed));
    fs::path temporary = path;
    temporary += "." + suffix + ".tmp";
    const auto fail = [&](const char* what) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw std::runtime_error(std::string(what) + "“" + pathText(path) + "”");
    };
    try {
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            if (!out) fail("无法写入文件");
            write(out);
            out.flush();
            if (!out) fail("写入文件时出错：");
        }
        std::error_code ec;
        fs::rename(temporary, path, ec);
        if (ec) fail("无法替换文件");
    } catch (...) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw;
    }
}

void writeFileSynced(const fs::path& path, std::string_view bytes) {
    SyncedFiles disk;
    try {
        writeReplacing(disk, path, bytes);
    } catch (const std::system_error& e) {
        throw std::runtime_error("无法写入文件“" + pathText(path) + "”（" + describeFailure(e.code()) +
                                 "），原文件保持不变");
    }
}

} // namespace cheheng::exchange
