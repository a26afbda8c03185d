/*
 * Carries paths between Qt strings and std::filesystem::path through UTF-16, so no narrow code
 * page is involved, and gives one caption colour, asked of Windows or fixed elsewhere.
 */
#include "platform.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace cheheng::platform {

std::filesystem::path toPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

QString fromPath(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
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
