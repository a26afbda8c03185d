#include "message_box.h"

#include <QGridLayout>
#include <QPushButton>

#include "dialog_place.h"

namespace cheheng {

MessageBox::MessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons,
                       QWidget* parent)
    : QMessageBox(icon, title, text, buttons, parent) {}

void MessageBox::showEvent(QShowEvent* event) {
    // The box sizes itself to its text as it is shown; a row of the title's width
    // keeps it from coming out narrower than its title. (A change of icon rebuilds
    // the layout, so the row goes in only now.)
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) reserveTitleWidth(grid, windowTitle());
    QMessageBox::showEvent(event);
    centreOverParent(this);
}

void showMessage(QWidget* parent, const QString& text, QMessageBox::Icon icon) {
    MessageBox box(icon, kAppTitle, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

} // namespace cheheng
