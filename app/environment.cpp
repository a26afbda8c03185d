/*
 * Gathers the real directories, shell and settings for the window, and tells an installed copy by
 * its marker file. desktop() needs the application object and its name in place first, because the
 * two directories derive from them.
 */
#include "environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "message_box.h"

namespace cheheng {

Environment Environment::desktop() {
    Environment env;
    env.programDir = QCoreApplication::applicationDirPath();
    env.dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    env.shell = std::make_shared<DesktopShell>();
    // A factory, not a shared store: each call opens a new QSettings that the caller owns.
    env.settings = [] {
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, kAppTitle,
                                           kAppTitle);
    };
    return env;
}

bool isInstalledCopy(const QString& programDir) {
    return QFileInfo(QDir(programDir).filePath(kInstalledMarkerName)).isFile();
}

} // namespace cheheng
