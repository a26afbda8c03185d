/*
 * Turns the dialogue calls into modal windows over the main window and edits of the log's
 * document. A caller that may want to undo its output keeps the position from logEnd and later
 * hands it to takeBackLog, which deletes what was appended since.
 */
#include "window_dialogue.h"

#include <QTextCursor>
#include <QTextDocument>

#include "log_view.h"
#include "message_box.h"
#include "prompt_dialog.h"

namespace cheheng {
namespace {
QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace

std::optional<std::string> WindowDialogue::ask(std::string_view prompt, std::string_view offered) {
    PromptDialog dialog(fromUtf8(prompt), fromUtf8(offered), window_);
    // An accepted empty entry gives an empty string, distinct from the nullopt of a dismissed
    // dialog.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.entry().toStdString();
}

void WindowDialogue::message(std::string_view text) {
    showMessage(window_, fromUtf8(text));
}

void WindowDialogue::appendLog(std::string_view text, bool moveCaret) {
    log_->append(text, moveCaret);
}

void WindowDialogue::moveCaretToEnd() {
    log_->moveCaretToEnd();
}

// An empty log gives 0; one holding "abc" counts 4 characters and gives 3.
std::size_t WindowDialogue::logEnd() const {
    // The document counts one paragraph separator after its last line.
    return static_cast<std::size_t>(log_->document()->characterCount() - 1);
}

void WindowDialogue::takeBackLog(std::size_t end) {
    QTextDocument* document = log_->document();
    const int last = document->characterCount() - 1;
    // A mark at or past the present end deletes nothing.
    if (end < static_cast<std::size_t>(last)) {
        QTextCursor cut(document);
        cut.setPosition(static_cast<int>(end));
        cut.setPosition(last, QTextCursor::KeepAnchor);
        // As the appends it takes back, this is no edit of the user's to undo.
        document->setUndoRedoEnabled(false);
        cut.removeSelectedText();
        document->setUndoRedoEnabled(true);
    }
    log_->moveCaretToEnd();
}

} // namespace cheheng
