#pragma once
// The questions the record puts to the user when it cannot go on alone: where to
// save this run's record when no usual place takes it, and whether to take over a
// record that another computer's copy of the program has locked.
#include <QString>

class QWidget;

namespace cheheng {

class RecordQuestions {
  public:
    virtual ~RecordQuestions() = default;
    // `why` says where the record could not be saved. Gives the file the user chose
    // to save it to (a USB stick, say), or an empty text when the user gives it up.
    virtual QString chooseSaveFile(QWidget* parent, const QString& why, const QString& suggested) = 0;
    // `about` names the lock, its computer and since when. True: take the record
    // over; false: quit.
    virtual bool takeOverLock(QWidget* parent, const QString& about) = 0;
};

// The questions as message boxes and a save dialog over the window.
class WindowQuestions : public RecordQuestions {
  public:
    QString chooseSaveFile(QWidget* parent, const QString& why, const QString& suggested) override;
    bool takeOverLock(QWidget* parent, const QString& about) override;
};

// The texts of the buttons, for those who answer.
inline const QString kSaveElsewhereButton = QStringLiteral("另存到其他位置…");
inline const QString kDoNotSaveButton = QStringLiteral("不保存");
inline const QString kTakeOverButton = QStringLiteral("接管记录表");
inline const QString kQuitButton = QStringLiteral("退出");

} // namespace cheheng
