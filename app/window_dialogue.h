#pragma once
#include "core/dialogue.h"

class QWidget;

namespace cheheng {

class LogView;

// The dialogue seam as the window speaks it: real modal prompt dialogs and message
// boxes over the main window, and the result log Text1.
class WindowDialogue : public Dialogue {
  public:
    WindowDialogue(QWidget* window, LogView* log) : window_(window), log_(log) {}

    std::optional<std::string> ask(std::string_view prompt, std::string_view offered) override;
    void message(std::string_view text) override;
    void appendLog(std::string_view text, bool moveCaret = true) override;
    void moveCaretToEnd() override;
    // Marks are character positions in the log's document.
    std::size_t logEnd() const override;
    void takeBackLog(std::size_t end) override;

  private:
    QWidget* window_;
    LogView* log_;
};

} // namespace cheheng
