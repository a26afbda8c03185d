#include "record_questions.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "message_box.h"

namespace cheheng {
namespace {

// A box titled with the application title, as wide and as placed as the message
// boxes, asking with two buttons; true for the first. Closing the box answers with
// the second.
bool ask(QWidget* parent, const QString& objectName, QMessageBox::Icon icon, const QString& text,
         const QString& yes, const QString& no) {
    MessageBox box(icon, kAppTitle, text, QMessageBox::NoButton, parent);
    box.setObjectName(objectName);
    box.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QPushButton* first = box.addButton(yes, QMessageBox::AcceptRole);
    QPushButton* second = box.addButton(no, QMessageBox::RejectRole);
    box.setDefaultButton(first);
    box.setEscapeButton(second);
    box.exec();
    return box.clickedButton() == first;
}

} // namespace

QString WindowQuestions::chooseSaveFile(QWidget* parent, const QString& why, const QString& suggested) {
    for (;;) {
        if (!ask(parent, QStringLiteral("SaveElsewhereBox"), QMessageBox::Warning,
                 why + QStringLiteral("\n请另选一个位置（例如U盘）保存本次的数值和日志；选择“不保存”，"
                                      "本次的数值和日志就会丢失。"),
                 kSaveElsewhereButton, kDoNotSaveButton))
            return {};
        QFileDialog dialog(parent, QStringLiteral("保存本次的数值和日志"));
        dialog.setObjectName(QStringLiteral("SaveElsewhereDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters({QStringLiteral("xlsx文件 (*.xlsx)")});
        dialog.setDefaultSuffix(QStringLiteral("xlsx"));
        dialog.selectFile(suggested);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            return dialog.selectedFiles().first();
        // Cancelled: asked again, so that the run is not given up by a slip.
    }
}

bool WindowQuestions::takeOverLock(QWidget* parent, const QString& about) {
    return ask(parent, QStringLiteral("ForeignLockBox"), QMessageBox::Warning, about, kTakeOverButton,
               kQuitButton);
}

} // namespace cheheng
