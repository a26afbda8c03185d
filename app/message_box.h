#pragma once
#include <QMessageBox>
#include <QString>

namespace cheheng {

inline const QString kAppTitle = QStringLiteral("澈衡测量综合程序");

// A message box wide enough to show its whole title and its text, centred over its
// parent's window (over the screen when that has never been placed).
class MessageBox : public QMessageBox {
    Q_OBJECT
  public:
    MessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons,
               QWidget* parent);

  protected:
    void showEvent(QShowEvent* event) override;
};

// A modal message box titled with the application title and one OK button "确定".
void showMessage(QWidget* parent, const QString& text, QMessageBox::Icon icon = QMessageBox::NoIcon);

} // namespace cheheng
