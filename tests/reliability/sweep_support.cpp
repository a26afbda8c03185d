/*
 * Feeds known inputs to the survey commands and checks what a run leaves behind. Prompt texts are
 * the keys: a command's name and a prompt lead to an answer from the tables, and the dialogue
 * records each prompt before passing it to the caller's answerer. After the run, the parameter set
 * and the dialogue's log and messages go through the fault checks, which end in a save and reopen
 * of the record in temporary directories. A watchdog is to be constructed before the guarded work
 * and destroyed after it, since its lifetime is the time measured.
 */
#include "sweep_support.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "horizontal/commands.h"
#include "inverse/commands.h"
#include "line_element/commands.h"
#include "record/record_workbook.h"
#include "record/workbook_test_support.h"
#include "vertical/commands.h"

namespace cheheng::test {
namespace {

using Table = std::map<std::string, std::string, std::less<>>;

// One alignment for all: a line from (1000, 2000) towards (1100, 2050), stations
// from 1000, a circular curve of radius 200 and a transition of 80 from azimuth 30,
// a grade of 2 % from elevation 50.15, the line-element examples' transition into
// radius 100 and the inverse examples' surveyed points.
const Table kValid = {
    // Line azimuth, straight, circular and transition curves, side lines.
    {"起点x0？", "1000"},
    {"起点y0？", "2000"},
    {"线段另一点x1？", "1100"},
    {"线段另一点y1？", "2050"},
    {"计算桩号？", "1050"},
    {"起点桩号？", "1000"},
    {"宽？", "7.5"},
    {"1左,2右？", "1"},
    {"曲线半径？", "200"},
    {"起点方位角？五位小数以上!", "30.12345"},
    {"起点方位角？", "30"},
    {"缓和曲线长ls？", "80"},
    {"起点x？", "1000"},
    {"起点Y？", "2000"},
    {"1顺,2逆？", "1"},
    // Grade line and vertical curve, edge stakes.
    {"纵坡坡度？(正数)", "0.02"},
    {"1上,2下？", "1"},
    {"起点高程？", "50.15"},
    {"竖宽？", "7.5"},
    {"向下距离？", "0.5"},
    {"横坡？", "0.02"},
    {"变坡点桩号？", "1100"},
    {"变坡点高程？", "52.3"},
    {"第一坡度？", "0.02"},
    {"第二坡度？", "-0.015"},
    {"竖曲线半径？", "3000"},
    {"1凸,凹2？", "1"},
    // Line-element forward and inverse programs.
    {"待求点桩号p", "25"},
    {"宽c(-z  +y)", "5"},
    {"斜交角(左夹或右转)m", "90"},
    {"起点桩号o", "0"},
    {"止点桩号h", "50"},
    {"起点坐标x", "0"},
    {"起点坐标y", "0"},
    {"起点方位g", "0"},
    {"起点曲率r0", "1E10"},
    {"止点曲率r", "100"},
    {"转向系数q(-1左，直0，1右)", "1"},
    {"测点x", "48.451"},
    {"测点y", "8.993"},
    {"转向系数q(左-1,直0,右1)", "1"},
    {"右斜交角(左夹或右转)m", "90"},
    // Transition curve inverse.
    {"实测北px2？", "30"},
    {"实测东py2？", "12"},
    {"缓和段x0？", "1000"},
    {"缓和段y0？", "2000"},
    {"缓和段o？", "500"},
    {"缓和段ls？", "80"},
    {"始点q？", "30"},
    {"终点r？", "200"},
    {"缓圆点桩号hy？", "580"},
    // Straight side-line inverse, circular curve inverse and slope staking.
    {"测点北px2？", "30"},
    {"测点东py2？", "4"},
    {"线段开始点x0？", "0"},
    {"线段开始点y0？", "0"},
    {"线段开始点桩号？", "1000"},
    {"主圆曲线段开始点x0？", "0"},
    {"主圆曲线段开始点y0？", "0"},
    {"主圆曲线半径r？", "100"},
    {"主圆曲线段开始点方位角g？", "0"},
    {"1顺,2逆n？", "1"},
    {"待放桩号中线北X0？", "100"},
    {"待放桩号中线东Y0？", "50"},
    {"待放桩号边线北X1？", "100"},
    {"待放桩号边线东Y1？", "57.5"},
    {"待放桩号边线高H1？", "10"},
    {"测点高G？", "13"},
    {"宽C？", "7.5"},
    {"放坡坡度？", "0.5"},
    {"实测高pz2？", "50"},
    {"线段开始点北x0？", "0"},
    {"线段开始点东y0？", "0"},
    {"线段另一点北x1？", "100"},
    {"线段另一点东y1？", "0"},
    {"线段开始点桩号o？", "1000"},
    {"放坡坡度n？", "0.5"},
};

// Where one prompt text needs another value in a command.
const std::map<std::string, Table, std::less<>> kOverrides = {
    {"hhqxzbfs1", {{"实测北px2？", "1040.926"}, {"实测东py2？", "2028.585"}}},
    {"yqxzbfs", {{"实测北px2？", "52.5"}, {"实测东py2？", "9.067"}}},
    // The line azimuth from the curve's centre to the surveyed point.
    {"yqxbpfy",
     {{"实测北px2？", "52.5"},
      {"实测东py2？", "9.067"},
      {"起点x0？", "0"},
      {"起点y0？", "100"},
      {"线段另一点x1？", "52.5"},
      {"线段另一点y1？", "9.067"}}},
};

// Prompts are matched as whole texts, so 1顺,2逆？ and 1顺,2逆n？ need an entry each. A new wording of a
// choice has to be added here as well as to kValid.
const std::vector<std::string> kChoicePrompts = {"1左,2右？", "1顺,2逆？", "1顺,2逆n？", "1上,2下？",
                                                 "1凸,凹2？"};

// Whether `text` holds `word` in any case of its ASCII letters.
bool holdsWord(std::string_view text, std::string_view word) {
    // Changes only A to Z and leaves other bytes as they are, so the Chinese text is compared
    // unchanged and the locale plays no part.
    const auto lower = [](char ch) {
        return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
    };
    return std::search(text.begin(), text.end(), word.begin(), word.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

// Gives the first word found, "nan" before "inf", or an empty string when neither occurs. The
// match is on substrings: "-nan" is caught through "nan", but ordinary text such as "info" would
// count too.
std::string nonNumberIn(std::string_view text) {
    for (std::string_view word : {"nan", "inf"})
        if (holdsWord(text, word)) return std::string(word);
    return {};
}

} // namespace

std::vector<Command> buttonCommands() {
    std::vector<Command> commands;
    // The groups are joined in the order written here, and each keeps its own inner order.
    // Wrapping the name in a string_view makes the comparison one of characters, not of addresses.
    for (auto group : {horizontalCommands(), verticalCommands(), lineElementCommands(), inverseCommands()})
        for (const Command& command : group)
            if (std::string_view(command.name) != "zszcx1") commands.push_back(command); // hidden
    return commands;
}

std::optional<std::string> validAnswer(std::string_view command, std::string_view prompt) {
    // A command with overrides still falls through to kValid for its other prompts: hhqxzbfs1 gets
    // 1040.926 for 实测北px2？ instead of the common 30, yet 7.5 for 宽？ like any other command.
    if (const auto own = kOverrides.find(command); own != kOverrides.end())
        if (const auto found = own->second.find(prompt); found != own->second.end()) return found->second;
    if (const auto found = kValid.find(prompt); found != kValid.end()) return found->second;
    return std::nullopt;
}

bool isChoicePrompt(std::string_view prompt) {
    return std::find(kChoicePrompts.begin(), kChoicePrompts.end(), prompt) != kChoicePrompts.end();
}

const std::vector<std::string>& choiceRefusals() {
    // Static, so the returned reference stays valid after the call. One line serves both 1顺,2逆
    // prompts, which leaves four lines for five prompts.
    static const std::vector<std::string> refusals = {
        "\r\n输入有误,1左,2右,请重输!",
        "\r\n输入有误,1顺,2逆,请重输!",
        "\r\n输入有误,1上,2下,请重输!",
        "\r\n输入有误,1凸,2凹,请重输!",
    };
    return refusals;
}

std::optional<std::string> AnsweringDialogue::ask(std::string_view prompt, std::string_view offered) {
    // Recorded before the cap is tested, so the current prompt counts: with a cap of 3, the fourth
    // prompt is stored, makes looped() true and is cancelled without calling the answerer. It also
    // makes the index below size minus one, 0 for the first prompt.
    prompts_.emplace_back(prompt);
    // Cleared before the answer is given, so toldAfterLastPrompt() reflects only output that
    // follows this prompt.
    told_ = false;
    if (looped()) return std::nullopt;
    return answer_(prompts_.size() - 1, prompt, offered);
}

// A fault does not end the checks; each one appends its text, so a single run can report several.
std::string runFaults(const ParameterSet& s, const AnsweringDialogue& ui) {
    std::string faults;
    if (ui.looped()) faults += "more than the cap of prompts: a loop\n";
    if (const std::string word = nonNumberIn(ui.log()); !word.empty())
        faults += "the log holds \"" + word + "\": " + ui.log() + "\n";
    for (const std::string& message : ui.messages())
        if (const std::string word = nonNumberIn(message); !word.empty())
            faults += "a message holds \"" + word + "\": " + message + "\n";
    for (const RecordRow& r : recordRows()) {
        // Number and LooseValue rows are read through different parameter types and brought to one
        // Loose. Other kinds get a default Loose, which can never be reported below: it holds
        // either no double or a zero.
        const Loose value = r.kind == ParamKind::Number       ? Loose{s[NumberParam{r.row}]}
                            : r.kind == ParamKind::LooseValue ? s[LooseParam{r.row}]
                                                              : Loose{};
        if (const double* number = std::get_if<double>(&value); number && !std::isfinite(*number))
            faults += "B" + std::to_string(r.row) + " is " + describe(value) + "\n";
    }

    // Declared outside the block below because both directories must outlive the first workbook
    // and still exist for the second open.
    TempDir program, user;
    {
        // The block destroys the first workbook and its OpenedRecord before the record is opened
        // again, so the comparison rests on what was stored and not on objects still in memory.
        OpenedRecord first;
        RecordWorkbook workbook = RecordWorkbook::open(program.path(), user.path(), first);
        for (const std::string& notice : workbook.save(s, ui.log()))
            faults += "saving: " + notice + "\n";
    }
    OpenedRecord again;
    // The returned workbook is dropped at once; only the notices, parameters and log placed in
    // `again` are needed.
    RecordWorkbook::open(program.path(), user.path(), again);
    for (const std::string& notice : again.notices)
        faults += "opening: " + notice + "\n";
    faults += recordDifferences(s, again.params);
    if (again.log != ui.log()) faults += "the log loads back as " + again.log + "\n";
    return faults;
}

// The thread uses the mutex, the condition variable and the flag as soon as it starts, so thread_
// must stay the last member declared: members are constructed in declaration order. The lambda
// also holds `this`, so the object must not change its address.
Watchdog::Watchdog(std::string what, std::chrono::seconds limit)
    : thread_([this, what = std::move(what), limit] {
          std::unique_lock lock(mutex_);
          // With the predicate, a spurious wake-up goes back to waiting, a flag set before the
          // wait began is seen at once, and a run that finishes right at the limit is not
          // reported.
          if (!done_.wait_for(lock, limit, [this] { return finished_; })) {
              std::fprintf(stderr, "hangs: %s (more than %lld s)\n", what.c_str(),
                           static_cast<long long>(limit.count()));
              // Ends the whole process, because a thread that hangs cannot be stopped from here
              // and an exception would not reach it.
              std::abort();
          }
      }) {}

Watchdog::~Watchdog() {
    {
        // The flag is set under the mutex so that the change cannot fall between the waiter's test
        // and its sleep, which would lose the notification. The inner scope releases the lock
        // before notifying, so the woken thread can take it straight away.
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    done_.notify_one();
    // Destroying a joinable std::thread calls std::terminate, and the thread still uses the
    // members until it returns, so it has to be joined before they go.
    thread_.join();
}

} // namespace cheheng::test
