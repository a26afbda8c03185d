#pragma once
// A point file written point by point as the points come (from standard input,
// say), never all held: through the one output writer, so that the target is
// left as text_file.h's writeFileReplacing leaves it.
#include <cstddef>
#include <filesystem>
#include <memory>

#include "point_files.h"

namespace cheheng {
class OutputFile;
}

namespace cheheng::exchange {

class PointFileOutput {
  public:
    // Throws std::runtime_error (in Chinese, naming the file and the cause) where the
    // target cannot be written.
    PointFileOutput(const std::filesystem::path& path, const PointFileOptions& options);
    // The new file is removed where finish() was not reached or failed.
    ~PointFileOutput();
    PointFileOutput(const PointFileOutput&) = delete;
    PointFileOutput& operator=(const PointFileOutput&) = delete;

    // Throws as PointWriter::write.
    void write(const PointRecord& point);
    // Puts the file in its place; the number of points. Throws std::runtime_error
    // as the constructor, the target then as it was.
    std::size_t finish();

  private:
    std::filesystem::path path_;
    std::unique_ptr<OutputFile> file_;
    std::unique_ptr<PointWriter> writer_;
};

} // namespace cheheng::exchange
