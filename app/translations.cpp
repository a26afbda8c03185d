/*
 * Loads Qt's Chinese catalogue from the first directory that has it, changing neither locale nor
 * translators when none does.
 */
#include "translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace cheheng {

QStringList qtTranslationDirs() {
    const QString programDir = QCoreApplication::applicationDirPath();
    QStringList dirs = {QDir(programDir).filePath(QStringLiteral("translations")), programDir,
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    // The first of two equal entries stays, so the search order holds.
    dirs.removeDuplicates();
    return dirs;
}

bool installQtChinese(const QStringList& dirs) {
    auto* app = QCoreApplication::instance();
    if (!app) return false;
    // The unique_ptr frees the translator if no load succeeds; after release() the application,
    // its parent, owns it.
    auto translator = std::make_unique<QTranslator>(app);
    for (const QString& dir : dirs) {
        if (dir.isEmpty()) continue;
        if (translator->load(QStringLiteral("qtbase_zh_CN"), dir)) {
            QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China));
            QCoreApplication::installTranslator(translator.release());
            return true;
        }
    }
    return false;
}

} // namespace cheheng
