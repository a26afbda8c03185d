#include "platform.h"

#include <QDir>

#ifdef _WIN32
#include <windows.h>
#endif

namespace cheheng::platform {

// The store joins names with the system's separator, so a path it is given is in the
// system's form too (C:\\users\\…): the messages it makes show one separator. Qt
// gets its own form (C:/users/…) back; a path shown goes through toNativeSeparators.
std::filesystem::path toPath(const QString& path) {
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdU16String());
}

QString fromPath(const std::filesystem::path& path) {
    return QDir::fromNativeSeparators(QString::fromStdU16String(path.u16string()));
}

QColor inactiveCaptionTextColour() {
#ifdef _WIN32
    const DWORD c = GetSysColor(COLOR_INACTIVECAPTIONTEXT);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
#else
    return QColor(212, 208, 200);
#endif
}

} // namespace cheheng::platform
