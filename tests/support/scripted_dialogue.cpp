#include "scripted_dialogue.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace cheheng::test {

void PrintTo(const Prompt& prompt, std::ostream* os) {
    *os << "{\"" << prompt.text << "\", offered \"" << prompt.offered << "\"}";
}

std::optional<std::string> ScriptedDialogue::ask(std::string_view prompt, std::string_view offered) {
    prompts_.push_back({std::string(prompt), std::string(offered)});
    if (answers_.empty()) {
        ADD_FAILURE() << "unanswered prompt \"" << prompt << "\" (offered \"" << offered << "\")";
        return std::nullopt;
    }
    Answer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void ScriptedDialogue::appendLog(std::string_view text, bool moveCaret) {
    log_ += text;
    if (moveCaret) caret_ = log_.size();
}

void ScriptedDialogue::takeBackLog(std::size_t end) {
    if (end > log_.size())
        ADD_FAILURE() << "the log is taken back to " << end << ", past its end " << log_.size();
    log_.resize(std::min(end, log_.size()));
    caret_ = log_.size();
}

std::vector<std::string> ScriptedDialogue::promptTexts() const {
    std::vector<std::string> texts;
    for (const Prompt& prompt : prompts_)
        texts.push_back(prompt.text);
    return texts;
}

} // namespace cheheng::test
