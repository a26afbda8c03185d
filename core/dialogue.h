#pragma once
// The seam between a command and the window. The window implements it with real
// modal dialogs and the log text box; tests implement it with a scripted double.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cheheng {

class Dialogue {
  public:
    virtual ~Dialogue() = default;
    // The modal prompt titled "请输入", offering `offered` selected in its field.
    // Gives the entry as typed (UTF-8), or nullopt when the user cancels.
    virtual std::optional<std::string> ask(std::string_view prompt, std::string_view offered) = 0;
    // A modal message box with the application title and one OK button.
    virtual void message(std::string_view text) = 0;
    // Appends text to the result log. With moveCaret the caret goes after the last
    // character, bringing the end of the log into view; otherwise it stays put.
    virtual void appendLog(std::string_view text, bool moveCaret = true) = 0;
    virtual void moveCaretToEnd() = 0;
    // Where the log ends now, in the implementation's own measure: a mark for
    // takeBackLog.
    virtual std::size_t logEnd() const = 0;
    // Takes out of the log everything after `end` (a mark logEnd gave while the log
    // ended there) and puts the caret at the end.
    virtual void takeBackLog(std::size_t end) = 0;
};

} // namespace cheheng
