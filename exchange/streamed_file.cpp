/*
 * Bytes go through stdio into a temporary file, which replaces the target on commit. The state
 * lies in two members: a non-null file_ means bytes can still be written, and a non-empty
 * temporary_ means there is a file to remove.
 */
#include "streamed_file.h"

#include <cerrno>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "record/record_files.h"
#include "record/synced_files.h"
#include "text_file.h"

namespace cheheng::exchange {
namespace {

std::string suffix() {
    std::random_device seed;
    return std::to_string(std::uniform_int_distribution<unsigned long long>()(seed));
}

// The flush comes first because the sync only covers bytes that have already left the stdio
// buffer.
bool forceToDisk(std::FILE* file) {
    if (std::fflush(file) != 0) return false;
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return ::fsync(fileno(file)) == 0;
#endif
}

} // namespace

// The temporary name extends target_, not path_, so with a symbolic link it lies in the directory
// of the real file.
StreamedFile::StreamedFile(const std::filesystem::path& path)
    : path_(path), target_(followLinks(path)), temporary_(target_) {
    temporary_ += "." + suffix() + ".tmp";
#ifdef _WIN32
    file_ = _wfopen(temporary_.c_str(), L"wb");
#else
    file_ = std::fopen(temporary_.c_str(), "wb");
#endif
    if (!file_) fail(errno);
}

StreamedFile::~StreamedFile() {
    if (!file_ && temporary_.empty()) return;
    if (file_) std::fclose(file_);
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
}

// Cleans up by itself because the destructor does not run when the constructor throws. Clearing
// both members makes a later destructor do nothing.
void StreamedFile::fail(int error) {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
    temporary_.clear();
    throw std::runtime_error("无法写入文件“" + pathText(path_) + "”（" +
                             describeFailure(std::error_code(error, std::generic_category())) +
                             "），原文件保持不变");
}

void StreamedFile::write(std::string_view bytes) {
    if (!file_) throw std::logic_error("streamed file: written after it was closed");
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail(errno);
}

void StreamedFile::commit() {
    if (!file_) throw std::logic_error("streamed file: committed after it was closed");
    if (!forceToDisk(file_)) fail(errno);
    std::FILE* file = file_;
    // Cleared before closing, since a stream may not be touched after fclose even if that failed,
    // and fail() would close it again.
    file_ = nullptr;
    if (std::fclose(file) != 0) fail(errno);
    try {
        SyncedFiles().replace(temporary_, target_);
    } catch (const std::system_error& e) {
        fail(e.code().value());
    }
    temporary_.clear();
}

} // namespace cheheng::exchange
