/*
 * Finds functions in shared libraries beside the program, keeping one QLibrary per module name
 * behind a mutex so that threads may ask at the same time.
 */
#include "program_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>
#include <map>
#include <memory>

namespace cheheng {

QFunctionPointer programModuleEntry(const QString& name, const char* entry, QString* error) {
    static QMutex mutex;
    static std::map<QString, std::unique_ptr<QLibrary>> loaded; // never unloaded
    QMutexLocker lock(&mutex);
    // The first request for a name makes an empty slot, filled below. After a failed load the
    // QLibrary stays in its slot unloaded, so the next request tries the load again.
    auto& library = loaded[name];
    if (!library) {
        const QString file = QDir(QCoreApplication::applicationDirPath())
                                 .filePath(name + QStringLiteral(CHEHENG_MODULE_SUFFIX));
        library = std::make_unique<QLibrary>(file);
    }
    if (!library->isLoaded() && !library->load()) {
        if (error)
            *error = QStringLiteral("无法加载程序的模块 %1：%2")
                         .arg(QDir::toNativeSeparators(library->fileName()), library->errorString());
        return nullptr;
    }
    const QFunctionPointer found = library->resolve(entry);
    // A missing function is reported separately from a failed load; the module stays loaded.
    if (!found && error)
        *error = QStringLiteral("程序的模块 %1 中没有 %2，它与程序的版本不同")
                     .arg(QDir::toNativeSeparators(library->fileName()), QString::fromLatin1(entry));
    return found;
}

} // namespace cheheng
