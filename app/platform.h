#pragma once
// The few things that differ between Windows and other desktops, kept in one place.
#include <QColor>
#include <QString>
#include <filesystem>

#include "store/record_files.h"

namespace cheheng::platform {

// Paths cross between Qt and the store as std::filesystem::path, never as narrow
// strings: the program's directory may hold Chinese characters.
std::filesystem::path toPath(const QString& path);
QString fromPath(const std::filesystem::path& path);

// The system colour for the text of inactive window captions: the window's
// background. Where the desktop has no such colour, the value of the Windows
// classic scheme.
QColor inactiveCaptionTextColour();

// The record's files on the disk, each one forced onto the disk before it takes
// the place of the old one, so that a power failure right after a save keeps
// either the old record or the new one.
class SyncedFiles : public DiskFiles {
public:
    void replace(const std::filesystem::path& from, const std::filesystem::path& to) override;

protected:
    void writeBytes(const std::filesystem::path& path, std::string_view bytes, bool append) override;
};

} // namespace cheheng::platform
