#pragma once
#include <QObject>
#include <QString>

class QLocalServer;

namespace cheheng {

// How a copy of the program that is refused a record reaches the copy that has it:
// the running copy listens on a local socket named for the record's directory and the
// user; the refused one connects, asks it to come to the front, and ends.
class InstanceBeacon : public QObject {
    Q_OBJECT
  public:
    explicit InstanceBeacon(QObject* parent = nullptr);
    ~InstanceBeacon() override;

    // The socket's name for a record directory: the same for every copy of one user
    // on one directory, different for another user or directory.
    static QString nameFor(const QString& recordDir);

    // The running copy: listens under the name, for this user alone. A socket left
    // by a copy that died is taken over. False when the name cannot be had; the
    // program goes on without it.
    bool listen(const QString& name);
    // The refused copy: asks the copy listening under the name to come to the front,
    // waiting at most the given time. False when no copy answered.
    static bool callRunningCopy(const QString& name, int timeoutMs = 1000);

    // What the refused copy sends, a single line.
    static constexpr char kRaiseRequest[] = "raise\n";

  signals:
    // Another copy asked this one to show its window.
    void raiseRequested();

  private:
    void accept();

    QLocalServer* server_;
};

} // namespace cheheng
