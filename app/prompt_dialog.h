#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace cheheng {

// The modal prompt "请输入": the question, one entry field offering the current
// value selected (typing replaces it), OK (Return) and Cancel (Escape); wide enough
// for its title.
class PromptDialog : public QDialog {
    Q_OBJECT
  public:
    PromptDialog(const QString& prompt, const QString& offered, QWidget* parent);

    QString prompt() const;
    QString entry() const;
    QLineEdit* field() const { return field_; }

  protected:
    void showEvent(QShowEvent* event) override; // centred over the main window
    // Coming back from another window, the value offered is selected again until
    // the user has typed, so that typing still replaces it.
    void changeEvent(QEvent* event) override;

  private:
    QLabel* label_;
    QLineEdit* field_;
};

} // namespace cheheng
