#pragma once
#include "record_files.h"

namespace cheheng {

// The record's files on the disk, each one forced onto the disk before it takes
// the place of the old one, so that a power failure right after a save keeps
// either the old record or the new one.
class SyncedFiles : public DiskFiles {
  public:
    void replace(const std::filesystem::path& from, const std::filesystem::path& to) override;
    void truncate(const std::filesystem::path& path, std::uintmax_t size) override;

  protected:
    void writeBytes(const std::filesystem::path& path, std::string_view bytes, bool append) override;
};

} // namespace cheheng
