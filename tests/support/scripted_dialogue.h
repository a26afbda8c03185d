#pragma once
// A scripted stand-in for the window: answers the prompts from a list, in order,
// and records every prompt, message box, log text and caret move. A script with
// answers that no prompt took fails the test when the dialogue goes out of scope:
// a command that asked fewer questions than its script expected is a fault.
#include <deque>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/dialogue.h"

namespace cheheng::test {

using Answer = std::optional<std::string>;
inline const Answer kCancel = std::nullopt;

struct Prompt {
    std::string text;
    std::string offered;
    bool operator==(const Prompt&) const = default;
};
using Prompts = std::vector<Prompt>;

void PrintTo(const Prompt& prompt, std::ostream* os);

class ScriptedDialogue : public Dialogue {
  public:
    ScriptedDialogue(std::initializer_list<Answer> answers = {}) : answers_(answers) {}
    // A script handed on leaves no answers behind in the one it came from.
    ScriptedDialogue(ScriptedDialogue&& other) noexcept;
    ScriptedDialogue& operator=(ScriptedDialogue&&) = delete;
    ~ScriptedDialogue() override;

    // More answers, after those already given.
    void add(std::initializer_list<Answer> answers) { answers_.insert(answers_.end(), answers); }
    void add(const Answer& answer) { answers_.push_back(answer); }

    // A prompt with no answer left fails the test and is answered with Cancel.
    std::optional<std::string> ask(std::string_view prompt, std::string_view offered) override;
    void message(std::string_view text) override { messages_.emplace_back(text); }
    void appendLog(std::string_view text, bool moveCaret = true) override;
    void moveCaretToEnd() override { caret_ = log_.size(); }
    // Marks are byte lengths of the log.
    std::size_t logEnd() const override { return log_.size(); }
    void takeBackLog(std::size_t end) override;

    const Prompts& prompts() const { return prompts_; }
    // The prompt texts alone, in order.
    std::vector<std::string> promptTexts() const;
    const std::vector<std::string>& messages() const { return messages_; }
    const std::string& log() const { return log_; }
    std::size_t caret() const { return caret_; }
    bool caretAtEnd() const { return caret_ == log_.size(); }
    std::size_t answersLeft() const { return answers_.size(); }

    // Starts the log with text already in it, the caret at its start.
    void setLog(std::string text) {
        log_ = std::move(text);
        caret_ = 0;
    }
    void clearRecord() {
        prompts_.clear();
        messages_.clear();
        log_.clear();
        caret_ = 0;
    }

  private:
    std::deque<Answer> answers_;
    Prompts prompts_;
    std::vector<std::string> messages_;
    std::string log_;
    std::size_t caret_ = 0;
};

} // namespace cheheng::test
