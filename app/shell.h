#pragma once
#include <QString>
#include <QUrl>

namespace cheheng {

// What the program asks of the desktop: open a web address with its default
// handler, and show a text file in the text editor. The window reaches the desktop
// only through this, so that tests can see what was asked.
class Shell {
  public:
    virtual ~Shell() = default;
    virtual bool openAddress(const QUrl& address) = 0;
    // The file's path goes to the editor as one argument: no shell, no splicing.
    virtual bool openTextFile(const QString& path) = 0;
};

// The real desktop: the default handler for addresses; notepad.exe for text on
// Windows, the default handler for text files elsewhere (the window shows its help
// in Notepad on Windows only, and in a window of its own elsewhere).
class DesktopShell : public Shell {
  public:
    bool openAddress(const QUrl& address) override;
    bool openTextFile(const QString& path) override;
};

} // namespace cheheng
