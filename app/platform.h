#pragma once
// The few things that differ between Windows and other desktops, kept in one place.
#include <QColor>
#include <QString>
#include <filesystem>

namespace cheheng::platform {

// Paths cross between Qt and the store as std::filesystem::path, never as narrow
// strings: the program's directory may hold Chinese characters. The store's paths
// have the system's separators, Qt's its own '/'.
std::filesystem::path toPath(const QString& path);
QString fromPath(const std::filesystem::path& path);

// The system colour for the text of inactive window captions: the window's
// background. Where the desktop has no such colour, the value of the Windows
// classic scheme.
QColor inactiveCaptionTextColour();

} // namespace cheheng::platform
