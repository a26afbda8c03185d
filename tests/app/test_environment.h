#pragma once
// A window environment for tests: temporary program and data directories, a shell
// that records what it is asked, and a settings file of the test's own.
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <vector>

#include "environment.h"

namespace cheheng::test {

class RecordingShell : public Shell {
  public:
    bool openAddress(const QUrl& address) override {
        addresses.push_back(address);
        return true;
    }
    bool openTextFile(const QString& path) override {
        textFiles.push_back(path);
        return textFilesOpen;
    }
    bool textFilesOpen = true; // false: a desktop with no editor for text
    std::vector<QUrl> addresses;
    std::vector<QString> textFiles;
};

struct TestEnvironment {
    QTemporaryDir root;
    std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();

    QString programDir() const { return root.filePath(QStringLiteral("程序 目录")); }
    QString dataDir() const { return root.filePath(QStringLiteral("data")); }
    QString settingsFile() const { return root.filePath(QStringLiteral("settings.ini")); }
    std::unique_ptr<QSettings> settings() const {
        return std::make_unique<QSettings>(settingsFile(), QSettings::IniFormat);
    }

    Environment environment() {
        QDir().mkpath(programDir());
        Environment env;
        env.programDir = programDir();
        env.dataDir = dataDir();
        env.shell = shell;
        const QString file = settingsFile();
        env.settings = [file] { return std::make_unique<QSettings>(file, QSettings::IniFormat); };
        return env;
    }
};

} // namespace cheheng::test
