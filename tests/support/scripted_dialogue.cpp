/*
 * Plays back a fixed script of answers to a command under test and records what the command shows.
 * Each prompt is recorded and then takes the next answer from the front of the queue. Mismatches
 * in either direction are reported as test failures: a prompt without an answer at once, answers
 * without a prompt on destruction.
 */
#include "scripted_dialogue.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace cheheng::test {

void PrintTo(const Prompt& prompt, std::ostream* os) {
    *os << "{\"" << prompt.text << "\", offered \"" << prompt.offered << "\"}";
}

ScriptedDialogue::ScriptedDialogue(ScriptedDialogue&& other) noexcept
    : answers_(std::move(other.answers_)), prompts_(std::move(other.prompts_)),
      messages_(std::move(other.messages_)), log_(std::move(other.log_)), caret_(other.caret_) {
    // A moved-from deque may still hold elements, and the destructor would report those as answers
    // never asked for.
    other.answers_.clear();
}

ScriptedDialogue::~ScriptedDialogue() {
    if (answers_.empty()) return;
    std::string unused;
    for (const Answer& answer : answers_)
        unused += answer ? " \"" + *answer + "\"" : std::string(" Cancel");
    ADD_FAILURE() << answers_.size() << " answer(s) of the script never asked for:" << unused
                  << (prompts_.empty() ? std::string()
                                       : " (the last prompt was \"" + prompts_.back().text + "\")");
}

std::optional<std::string> ScriptedDialogue::ask(std::string_view prompt, std::string_view offered) {
    // Recorded before the script is checked, so an unanswered prompt also shows up in prompts().
    prompts_.push_back({std::string(prompt), std::string(offered)});
    if (answers_.empty()) {
        ADD_FAILURE() << "unanswered prompt \"" << prompt << "\" (offered \"" << offered << "\")";
        return std::nullopt;
    }
    // Copied out first, because pop_front destroys the element that front() refers to.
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
    // The minimum keeps resize from padding the log with null characters when the mark lies past
    // the end.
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
