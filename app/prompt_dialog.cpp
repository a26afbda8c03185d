/*
 * Builds a small fixed-size question dialog and gives back what was typed. The constructor lays
 * out all the widgets, which Qt then owns through their parent; the buttons end the dialog through
 * accept and reject, and the caller reads entry() afterwards. The text is returned as it stands,
 * with no check.
 */
#include "prompt_dialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialog_place.h"

namespace cheheng {

PromptDialog::PromptDialog(const QString& prompt, const QString& offered, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PromptDialog"));
    setWindowTitle(QStringLiteral("请输入"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    label_ = new QLabel(prompt, this);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_->setMinimumWidth(260);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("ok"));
    // Return in the entry field presses this button.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    field_ = new QLineEdit(offered, this);
    field_->setObjectName(QStringLiteral("entry"));
    field_->selectAll();

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto* grid = new QGridLayout(this);
    grid->addWidget(label_, 0, 0);
    grid->addLayout(buttons, 0, 1);
    grid->addWidget(field_, 1, 0, 1, 2);
    grid->setRowMinimumHeight(0, 70);
    grid->setColumnStretch(0, 1);
    reserveTitleWidth(grid, windowTitle());
    // The dialog takes the layout's preferred size and the user cannot resize it, so the minimum
    // widths and heights above decide how large it is.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    field_->setFocus();
}

void PromptDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    centreOverParent(this);
}

void PromptDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // ActivationChange comes on losing activation too, hence the isActiveWindow test. The text
    // given to the constructor does not count as modified; the first edit by the user does, and
    // their selection is then left alone.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !field_->isModified())
        field_->selectAll();
}

QString PromptDialog::prompt() const {
    return label_->text();
}

QString PromptDialog::entry() const {
    return field_->text();
}

} // namespace cheheng
