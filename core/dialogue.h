#pragma once
// The seam between a command and the window. The window implements it with real
// modal dialogs and the log text box; tests implement it with a scripted double.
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
};

} // namespace cheheng
