#include "log_view.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "fonts.h"

namespace cheheng {
namespace {

// Qt keeps lines as blocks; a line break of any kind becomes one block break.
QString toWidgetText(std::string_view text) {
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QChar('\r'), QChar('\n'));
    return s;
}

} // namespace

LogView::LogView(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("Text1"));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFont(songFont(14.25));
    QPalette pal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Text, QColor(0, 0, 255));
        pal.setColor(group, QPalette::Base, QColor(192, 192, 255));
    }
    setPalette(pal);
}

void LogView::setLogText(std::string_view text) {
    // A log not yet shown takes its size now, while it is empty: the resize that
    // showing sends would otherwise give each of its lines a layout object of its
    // own (a quarter of a kilobyte each), where showing lays out only the lines of
    // its first screen. The frame first: it places the viewport, whose resize is
    // the one that goes over the lines.
    for (QWidget* widget : {static_cast<QWidget*>(this), viewport()}) {
        if (!widget->testAttribute(Qt::WA_PendingResizeEvent)) continue;
        QResizeEvent resized(widget->size(), QSize());
        QCoreApplication::sendEvent(widget, &resized);
        widget->setAttribute(Qt::WA_PendingResizeEvent, false);
    }
    setPlainText(toWidgetText(text));
    moveCursor(QTextCursor::Start);
}

std::string LogView::logText() const {
    // The raw text keeps every character as typed (the plain-text export would
    // turn non-breaking spaces into blanks); blocks are separated by U+2029.
    QString raw = document()->toRawText();
    QString out;
    out.reserve(raw.size() + raw.size() / 16);
    for (const QChar ch : raw) {
        if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator)
            out += QStringLiteral("\r\n");
        else
            out += ch;
    }
    return out.toStdString();
}

void LogView::append(std::string_view text, bool moveCaret) {
    const QTextCursor caret = textCursor();
    const int hScroll = horizontalScrollBar()->value();
    const int vScroll = verticalScrollBar()->value();

    // Programmatic appends are not undoable: undo belongs to the user's own edits.
    document()->setUndoRedoEnabled(false);
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(toWidgetText(text));
    document()->setUndoRedoEnabled(true);

    if (moveCaret) {
        moveCaretToEnd();
        return;
    }
    QTextCursor kept(document());
    kept.setPosition(caret.anchor());
    kept.setPosition(caret.position(), QTextCursor::KeepAnchor);
    setTextCursor(kept);
    horizontalScrollBar()->setValue(hScroll);
    verticalScrollBar()->setValue(vScroll);
}

void LogView::moveCaretToEnd() {
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    setTextCursor(end);
    ensureCursorVisible();
}

} // namespace cheheng
