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
    QString programDir; // the directory that holds cheheng, its record and its help file
    QString dataDir;    // the user's data directory, where the record goes when programDir refuses it
    std::shared_ptr<Shell> shell;
    std::function<std::unique_ptr<QSettings>()> settings; // the per-user settings store
    // How the record reaches the disk, and who answers when it cannot go on alone;
    // when empty, the forcing writer (SyncedFiles) and dialogs over the window.
    std::shared_ptr<RecordFiles> recordFiles;
    std::shared_ptr<RecordQuestions> recordQuestions;

    static Environment desktop();
};

inline const QString kHelpFileName = QStringLiteral("澈衡测量综合程序帮助文件.txt");
inline const QString kSettingsSection = QStringLiteral("Settings");
inline const QString kCreditAddressKey = QStringLiteral("CreditAddress");
// The makers' page, until the setting names another.
inline const QString kDefaultCreditAddress = QStringLiteral("https://www.example.com/cheheng/");

} // namespace cheheng
