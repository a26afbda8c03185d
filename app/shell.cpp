/*
 * Passes each request to the desktop and returns whether the launch was accepted, not whether
 * anything was shown.
 */
#include "shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace cheheng {

bool DesktopShell::openAddress(const QUrl& address) {
    return QDesktopServices::openUrl(address);
}

bool DesktopShell::openTextFile(const QString& path) {
#ifdef _WIN32
    // The path is made absolute because the editor starts in the file's own folder, where a
    // relative path would point elsewhere.
    return QProcess::startDetached(QStringLiteral("notepad.exe"), {QFileInfo(path).absoluteFilePath()},
                                   QFileInfo(path).absolutePath());
#else
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
#endif
}

} // namespace cheheng
