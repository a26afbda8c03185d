#pragma once
#include <QLockFile>
#include <QString>

class QWidget;

namespace cheheng {

class RecordQuestions;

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
