#pragma once
#include <QPlainTextEdit>
#include <string>
#include <string_view>

namespace cheheng {

// The result log Text1: blue on light blue, no wrapping, both scroll bars. The user
// may edit it freely. Its text crosses to the record with CR LF between lines.
class LogView : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit LogView(QWidget* parent);

    // Replaces the whole text (any of CR LF, LF or CR break a line); the caret
    // goes to the start, so the log shows from its beginning.
    void setLogText(std::string_view text);
    // The whole text, UTF-8, with CR LF between lines.
    std::string logText() const;
    // Appends at the end without re-laying out what is there. With moveCaret the
    // caret goes after the last character and the end comes into view; otherwise
    // the caret and the view stay where they are.
    void append(std::string_view text, bool moveCaret);
    void moveCaretToEnd();
};

} // namespace cheheng
