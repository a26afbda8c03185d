#pragma once
// What the sweeps over the commands share: the commands of the buttons, a dialogue
// that answers each prompt by its text, the checks that follow every run, and a
// watchdog that turns a hang into a failure.
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/context.h"
#include "core/dialogue.h"
#include "core/params.h"

namespace cheheng::test {

// Every command that has a button, from all four computation libraries.
std::vector<Command> buttonCommands();

// The valid answer to `prompt` in `command`: the table by prompt text, with the
// command's own overrides; nullopt for a prompt the table does not know.
std::optional<std::string> validAnswer(std::string_view command, std::string_view prompt);

// The choice prompts (answered 1 or 2), and the log lines that refuse their answers.
bool isChoicePrompt(std::string_view prompt);
const std::vector<std::string>& choiceRefusals();

// Answers the prompts of one run. `answer` gets the index of the prompt in this run
// (from 0), its text and the text offered; past `cap` prompts the run counts as
// looping and every further prompt is cancelled.
class AnsweringDialogue final : public Dialogue {
  public:
    using Answerer = std::function<std::optional<std::string>(std::size_t index, std::string_view prompt,
                                                              std::string_view offered)>;
    AnsweringDialogue(Answerer answer, std::size_t cap) : answer_(std::move(answer)), cap_(cap) {}

    std::optional<std::string> ask(std::string_view prompt, std::string_view offered) override;
    void message(std::string_view text) override {
        messages_.emplace_back(text);
        told_ = true;
    }
    void appendLog(std::string_view text, bool) override {
        log_ += text;
        told_ = true;
    }
    void moveCaretToEnd() override {}
    std::size_t logEnd() const override { return log_.size(); }
    void takeBackLog(std::size_t end) override { log_.resize(std::min(end, log_.size())); }

    const std::vector<std::string>& prompts() const { return prompts_; }
    const std::vector<std::string>& messages() const { return messages_; }
    const std::string& log() const { return log_; }
    bool looped() const { return prompts_.size() > cap_; }
    // Whether a message or a log line came after the last prompt.
    bool toldAfterLastPrompt() const { return told_; }

  private:
    Answerer answer_;
    std::size_t cap_;
    std::vector<std::string> prompts_, messages_;
    std::string log_;
    bool told_ = false;
};

// What must hold after every run, whatever was typed: no "nan", "inf" or "-nan" in
// the log or a message (in any case), every number of the parameter set finite, and
// the record saved by RecordWorkbook and opened afresh gives the same parameters and
// log. Gives what is wrong, one line each; empty when nothing is.
std::string runFaults(const ParameterSet& s, const AnsweringDialogue& ui);

// Aborts the test program, naming `what`, when a run takes longer than `limit`.
class Watchdog {
  public:
    Watchdog(std::string what, std::chrono::seconds limit);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

  private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

} // namespace cheheng::test
