#pragma once
// The scripted window, also keeping each log text appended with whether it moved
// the caret: the commands here append several lines without moving it.
#include <utility>

#include "support/scripted_dialogue.h"

namespace cheheng::test {

using Append = std::pair<std::string, bool>; // text, moved the caret
using Appends = std::vector<Append>;

class AppendsDialogue : public ScriptedDialogue {
  public:
    using ScriptedDialogue::ScriptedDialogue;
    void appendLog(std::string_view text, bool moveCaret = true) override {
        appends_.emplace_back(std::string(text), moveCaret);
        ScriptedDialogue::appendLog(text, moveCaret);
    }
    const Appends& appends() const { return appends_; }

  private:
    Appends appends_;
};

} // namespace cheheng::test
