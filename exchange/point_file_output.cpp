/*
 * Feeds points one by one through a writer into an output file that is put in place by the commit,
 * turning system errors into messages that name the path.
 */
#include "point_file_output.h"

#include <stdexcept>
#include <system_error>

#include "record/output_file.h"

namespace cheheng::exchange {

PointFileOutput::PointFileOutput(const std::filesystem::path& path, const PointFileOptions& options)
    : path_(path) {
    try {
        file_ = std::make_unique<OutputFile>(path);
    } catch (const std::system_error& e) {
        throw std::runtime_error(outputFailure(path, e.code()));
    }
    writer_ = std::make_unique<PointWriter>(file_->stream(), options);
}

// Defined here, where OutputFile is a complete type, which unique_ptr needs to delete it.
PointFileOutput::~PointFileOutput() = default;

void PointFileOutput::write(const PointRecord& point) {
    writer_->write(point);
}

std::size_t PointFileOutput::finish() {
    try {
        file_->commit(false);
    } catch (const std::system_error& e) {
        throw std::runtime_error(outputFailure(path_, e.code()));
    }
    return writer_->count();
}

} // namespace cheheng::exchange
