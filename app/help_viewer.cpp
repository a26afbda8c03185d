/*
 * Builds a window filled by one read-only text view. It deletes itself on close, so it must be
 * created with new, and a plain pointer to it dangles afterwards.
 */
#include "help_viewer.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace cheheng {

HelpViewer::HelpViewer(const QString& title, const QString& text, QWidget* parent) : QDialog(parent) {
    // MainWindow::showHelp finds an open viewer by this name; changed only here, each request
    // would open another window.
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* view = new QPlainTextEdit(this);
    view->setObjectName(QStringLiteral("helpText"));
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font;
    font.setFamilies({QStringLiteral("新宋体"), QStringLiteral("NSimSun"),
                      QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("Noto Sans CJK SC")});
    // Steers Qt to a fixed-width face when none of the listed families is installed.
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(10.5);
    view->setFont(font);
    view->setPlainText(text);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    resize(760, 600);
}

} // namespace cheheng
