#pragma once
#include <QLockFile>
#include <QString>

class QWidget;

namespace cheheng {

class RecordQuestions;

// The record's lock: the lock file of QLockFile, with its name, its content and its
// lock on the open file (flock), so that this copy and a copy of an earlier version
// refuse each other. On Linux a lock made here is not forced onto the disk as it is
// made, which waits for a slow disk before the window shows: sync() forces it once
// the window is on the screen. A lock file that is there already goes to QLockFile
// (a stale one taken over, a held one refused); so does every lock elsewhere.
class RecordLock {
  public:
    explicit RecordLock(const QString& path); // stale only when its process has gone
    ~RecordLock();
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;

    // As QLockFile::tryLock(0): false with error() LockFailedError while another
    // process holds the lock.
    bool tryLock();
    bool isLocked() const;
    QLockFile::LockError error() const;
    // Forces a lock made here onto the disk; once, later calls do nothing.
    void sync();

    // The lock file as QLockFile sees it: its owner, and the lock taken over.
    QLockFile& file() { return qtLock_; }

  private:
    QString path_;
    QLockFile qtLock_;
    int handle_ = -1; // the lock made here, open and locked
    bool synced_ = false;
    QLockFile::LockError error_ = QLockFile::NoError;
};

enum class ForeignLock {
    None,      // not another computer's lock: the lock's owner is checked as usual
    TakenOver, // the user took the record over: `lock` is held now
    Quit,      // the user chose to quit, or the lock could not be taken
};

// After `lock` (the file `lockPath`) was found held: when another computer holds it
// (a USB stick pulled out of a running computer, a folder copied while the program
// ran), its owner cannot be checked from here, and it would lock the record out for
// ever. The user is told which computer holds it and since when, and may take the
// record over or quit.
ForeignLock askAboutForeignLock(QLockFile& lock, const QString& lockPath, const QString& recordPath,
                                RecordQuestions& questions, QWidget* parent);

} // namespace cheheng
