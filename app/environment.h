#pragma once
#include <QSettings>
#include <QString>
#include <functional>
#include <memory>

#include "shell.h"

namespace cheheng {

class RecordFiles;
class RecordQuestions;

// Where the window finds what lies outside it. Start-up fills it with the real
// places; tests fill it with temporary ones and observing doubles.
struct Environment {
    // The directory that holds cheheng and its help file, and its record unless it
    // is an installed copy (isInstalledCopy).
    QString programDir;
    // The user's data directory: the record's place for an installed copy, and
    // where the record goes when programDir refuses it.
    QString dataDir;
    std::shared_ptr<Shell> shell;
    std::function<std::unique_ptr<QSettings>()> settings; // the per-user settings store
    // How the record reaches the disk, and who answers when it cannot go on alone;
    // when empty, the forcing writer (SyncedFiles) and dialogs over the window.
    std::shared_ptr<RecordFiles> recordFiles;
    std::shared_ptr<RecordQuestions> recordQuestions;

    static Environment desktop();
};

// The file an installation puts beside the program (packaging/installed.txt).
inline const QString kInstalledMarkerName = QStringLiteral(CHEHENG_INSTALLED_MARKER);
// Whether the program in `programDir` is an installed copy (the marker lies beside
// it): its directory belongs to the system, written by neither the users nor the
// program, and the record lives in the user's data directory from the first start.
// A copy run from its build has none and keeps its record beside itself.
bool isInstalledCopy(const QString& programDir);

inline const QString kHelpFileName = QStringLiteral("澈衡测量综合程序帮助文件.txt");
inline const QString kSettingsSection = QStringLiteral("Settings");
inline const QString kCreditAddressKey = QStringLiteral("CreditAddress");
// The makers' page, until the setting names another.
inline const QString kDefaultCreditAddress = QStringLiteral("https://www.example.com/cheheng/");

} // namespace cheheng
