#pragma once
#include <QMessageBox>
#include <QString>

namespace cheheng {

inline const QString kAppTitle = QStringLiteral("澈衡测量综合程序");

// A modal message box titled with the application title and one OK button "确定".
void showMessage(QWidget* parent, const QString& text, QMessageBox::Icon icon = QMessageBox::NoIcon);

} // namespace cheheng
