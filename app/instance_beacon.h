#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace cheheng {

// How a copy of the program that is refused a record reaches the copy that has it:
// the running copy listens on a local socket named for the record's directory and the
// user; the refused one connects, asks it to come to the front, and ends. The socket
// lives in the program's module cheheng-beacon (beacon_module.h), loaded on first use.
class InstanceBeacon : public QObject {
    Q_OBJECT
  public:
    explicit InstanceBeacon(QObject* parent = nullptr);
    ~InstanceBeacon() override;

    // The socket's name for a record directory: the same for every copy of one user
    // on one directory, different for another user or directory.
    static QString nameFor(const QString& recordDir);

    // The running copy: listens under the name, for this user alone. A socket left
    // by a copy that died is taken over. False when the name cannot be had or the
    // module cannot be loaded; the program goes on without it.
    bool listen(const QString& name);
    // The same once `window` has painted its first frame (or a second has passed
    // with none, a window that starts hidden), so that nothing of the socket is
    // loaded before the window shows. `listening` tells how it went.
    void listenAfterFirstFrame(QWidget* window, const QString& name);
    bool isListening() const { return server_ != nullptr; }
    // The refused copy: asks the copy listening under the name to come to the front,
    // waiting at most the given time for it to listen and answer. False when no copy
    // answered.
    static bool callRunningCopy(const QString& name, int timeoutMs = 1000);

  signals:
    // Another copy asked this one to show its window.
    void raiseRequested();
    // listenAfterFirstFrame() has tried to listen.
    void listening(bool ok);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void listenLater();

    QObject* server_ = nullptr; // the module's listener, a child of this
    QPointer<QWidget> window_;  // whose first frame is awaited
    QString pendingName_;
    bool pending_ = false;
};

} // namespace cheheng
