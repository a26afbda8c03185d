// Every command against the entries a hurried user types. A first run with valid
// answers finds the command's prompts; then at each of them in turn one bad answer
// is given, every other prompt being answered with its valid value by its text.
#include <gtest/gtest.h>

#include <iostream>
#include <limits>
#include <set>

#include "core/number_text.h"
#include "core/prompts.h"
#include "core/run.h"
#include "record/record_workbook.h"
#include "record/workbook_test_support.h"
#include "sweep_support.h"

namespace cheheng {

// A command shows as its button name in the tests' names.
void PrintTo(const Command& command, std::ostream* os) {
    *os << command.name;
}

namespace {

using test::AnsweringDialogue;

// A key held down: a number far too large for a double.
const std::string kHeldKey(10000, '1');

// Entries that are refused and asked again, each with the message box that refuses
// it where a number is asked: the run ends as the valid one does.
const std::vector<std::pair<std::string, std::string_view>> kRefusals = {
    {"", kNotANumber},
    {"abc", kNotANumber},
    {"nan", kNotANumber},
    {"1e999", kNumberOutOfRange},
    {kHeldKey, kNumberOutOfRange},
    {"3412 345.678", kDigitGroups},
    {"1,234.5", kDigitGroups},
};
const std::vector<std::string> kRefused = [] {
    std::vector<std::string> entries;
    for (const auto& refusal : kRefusals)
        entries.push_back(refusal.first);
    return entries;
}();

std::string_view refusalOf(const std::string& entry) {
    for (const auto& [refused, message] : kRefusals)
        if (refused == entry) return message;
    ADD_FAILURE() << "no refusal for \"" << entry << "\"";
    return {};
}
// Choices other than 1 and 2, refused by a log line and asked again.
const std::vector<std::string> kBadChoices = {"0", "3"};
// Finite entries whose arithmetic overflows, which are refused as out of range, never
// logged; or, where the result stays finite, logged as it is.
const std::vector<std::string> kHuge = {"1e300", "-1e300"};

constexpr auto kRunLimit = std::chrono::seconds(60);

struct CommandRun {
    ParameterSet params;
    AnsweringDialogue ui;
    bool ended = false; // ran to its end
};

// Runs `command` on a first-start parameter set; the prompt at `badAt` gets `bad`,
// every other prompt its valid answer. Past `cap` prompts the run is a loop.
std::unique_ptr<CommandRun> runWith(const Command& command, std::optional<std::size_t> badAt,
                                    const std::optional<std::string>& bad, std::size_t cap) {
    const std::string name = command.name;
    auto run = std::make_unique<CommandRun>(CommandRun{
        {},
        AnsweringDialogue(
            [=](std::size_t index, std::string_view prompt, std::string_view) -> std::optional<std::string> {
                if (index == badAt) return bad;
                const auto valid = test::validAnswer(name, prompt);
                if (!valid)
                    ADD_FAILURE() << name << " asks \"" << prompt << "\", which the table does not know";
                return valid;
            },
            cap),
    });
    const test::Watchdog watchdog(name + (badAt ? " answering at prompt " + std::to_string(*badAt) : ""),
                                  kRunLimit);
    run->ended = runCommand(run->params, run->ui, command.run);
    return run;
}

// The log without the first refusal line of a choice.
std::string withoutOneRefusal(std::string log) {
    for (const std::string& refusal : test::choiceRefusals()) {
        if (const auto at = log.find(refusal); at != std::string::npos) return log.erase(at, refusal.size());
    }
    return log;
}

std::vector<std::string> withoutOne(std::vector<std::string> messages, std::string_view message) {
    if (const auto at = std::find(messages.begin(), messages.end(), message); at != messages.end())
        messages.erase(at);
    return messages;
}

class CommandSweep : public testing::TestWithParam<Command> {};

TEST_P(CommandSweep, NoEntryCrashesHangsOrLogsANonNumberAndTheRecordKeeps) {
    const Command& command = GetParam();
    const std::unique_ptr<CommandRun> valid = runWith(command, std::nullopt, std::nullopt, 200);
    ASSERT_TRUE(valid->ended) << "the valid answers do not complete " << command.name;
    ASSERT_NE(valid->ui.log(), "");
    ASSERT_EQ(test::runFaults(valid->params, valid->ui), "");
    const std::vector<std::string>& prompts = valid->ui.prompts();
    const std::size_t cap = prompts.size() + 20;

    std::size_t runs = 0, outOfRange = 0;
    for (std::size_t at = 0; at < prompts.size(); ++at) {
        const bool choice = test::isChoicePrompt(prompts[at]);
        std::vector<std::optional<std::string>> answers = {std::nullopt}; // Cancel
        for (const auto* list : {&kRefused, choice ? &kBadChoices : nullptr, &kHuge})
            if (list) answers.insert(answers.end(), list->begin(), list->end());

        for (const std::optional<std::string>& bad : answers) {
            const std::string shown =
                bad ? "\"" + bad->substr(0, 12) + (bad->size() > 12 ? "...\"" : "\"") : "Cancel";
            SCOPED_TRACE(std::string(command.name) + ", prompt " + std::to_string(at) + " \"" + prompts[at] +
                         "\" answered " + shown);
            const std::unique_ptr<CommandRun> run = runWith(command, at, bad, cap);
            ++runs;
            EXPECT_EQ(test::runFaults(run->params, run->ui), "");
            if (!bad) {
                EXPECT_FALSE(run->ended);
                EXPECT_EQ(run->ui.prompts().size(), at + 1);
                continue;
            }
            const bool huge = std::find(kHuge.begin(), kHuge.end(), *bad) != kHuge.end();
            if (huge) {
                // Where the arithmetic stays finite the results are logged; where it
                // does not, the command ends telling why.
                if (!run->ended) {
                    EXPECT_TRUE(run->ui.toldAfterLastPrompt());
                }
                const auto& messages = run->ui.messages();
                outOfRange += std::find(messages.begin(), messages.end(), kOutOfRange) != messages.end();
                continue;
            }
            // Refused and asked again: nothing but the refusal differs from the valid run.
            EXPECT_TRUE(run->ended);
            EXPECT_EQ(run->ui.prompts().size(), prompts.size() + 1);
            EXPECT_EQ(test::recordDifferences(valid->params, run->params), "");
            if (choice) {
                EXPECT_EQ(withoutOneRefusal(run->ui.log()), valid->ui.log());
                EXPECT_EQ(run->ui.messages(), valid->ui.messages());
            } else {
                EXPECT_EQ(run->ui.log(), valid->ui.log());
                EXPECT_EQ(run->ui.messages().size(), valid->ui.messages().size() + 1);
                EXPECT_EQ(withoutOne(run->ui.messages(), refusalOf(*bad)), valid->ui.messages());
            }
        }
    }
    std::cout << command.name << ": " << prompts.size() << " prompt positions, " << runs << " runs, "
              << outOfRange << " refused out of range\n";
}

// ---- A hostile record, and a user who presses Return -------------------------------

// Records such as a damaged or hand-edited file can hold: every number at the ends of
// the double range or below its normal numbers (with mixed signs, differences of
// two of them overflow), every loose value a text that reads as no number or as one
// too large.
struct HostileRecord {
    const char* what;
    double number;
    Loose loose;
    bool mixedSigns = false; // rows 4k+1 and 4k+2 negated: x1 and y1 against x0 and y0
};

const HostileRecord kHostileRecords[] = {
    {"the largest double", std::numeric_limits<double>::max(), std::string("1e999")},
    {"the most negative double", -std::numeric_limits<double>::max(), std::string("nan")},
    {"the largest doubles of both signs", std::numeric_limits<double>::max(), std::string("abc"), true},
    {"1e300", 1e300, std::string("abc")},
    {"1e300 of both signs", 1e300, -1e300, true},
    {"the smallest subnormal", 5e-324, std::string(kHeldKey)},
    {"-0", -0.0, std::string("")},
};

ParameterSet filledWith(const HostileRecord& record) {
    ParameterSet s;
    for (const RecordRow& r : recordRows()) {
        const double sign = record.mixedSigns && (r.row % 4 == 1 || r.row % 4 == 2) ? -1 : 1;
        if (r.kind == ParamKind::Number) s[NumberParam{r.row}] = sign * record.number;
        if (r.kind == ParamKind::LooseValue) s[LooseParam{r.row}] = record.loose;
    }
    return s;
}

// The record as the program opens it from its file.
ParameterSet openedRecord(const HostileRecord& record) {
    test::TempDir program, user;
    OpenedRecord opened;
    EXPECT_EQ(RecordWorkbook::open(program.path(), user.path(), opened).save(filledWith(record), ""),
              std::vector<std::string>{});
    RecordWorkbook::open(program.path(), user.path(), opened);
    EXPECT_EQ(opened.notices, std::vector<std::string>{});
    return opened.params;
}

// A hurried user on a hostile record: Return at every prompt, a valid answer where a
// prompt is asked again, Cancel at `cancelAt`. What is offered must read as a
// number, unless it is a text that the record holds.
std::unique_ptr<CommandRun> returnEverywhere(const Command& command, const HostileRecord& record,
                                             const ParameterSet& start, std::optional<std::size_t> cancelAt) {
    const std::string name = command.name;
    const std::string* looseText = std::get_if<std::string>(&record.loose);
    auto asked = std::make_shared<std::set<std::string, std::less<>>>();
    auto run = std::make_unique<CommandRun>(CommandRun{
        start,
        AnsweringDialogue(
            [=](std::size_t index, std::string_view prompt,
                std::string_view offered) -> std::optional<std::string> {
                if (index == cancelAt) return std::nullopt;
                if (!asked->emplace(prompt).second) return test::validAnswer(name, prompt);
                if (!test::isChoicePrompt(prompt) && !parseNumber(offered) &&
                    !(looseText && offered == *looseText))
                    ADD_FAILURE() << "\"" << prompt << "\" offers \"" << offered
                                  << "\", which does not read back";
                return std::string(offered);
            },
            200),
    });
    const test::Watchdog watchdog(name + " on a record of " + record.what, kRunLimit);
    run->ended = runCommand(run->params, run->ui, command.run);
    return run;
}

TEST_P(CommandSweep, ReturnAtEveryPromptOfAHostileRecordNeitherCrashesNorStoresANonNumber) {
    const Command& command = GetParam();
    std::size_t runs = 0;
    for (const HostileRecord& record : kHostileRecords) {
        SCOPED_TRACE(std::string(command.name) + " on a record of " + record.what);
        const ParameterSet start = openedRecord(record);
        const std::unique_ptr<CommandRun> first = returnEverywhere(command, record, start, std::nullopt);
        EXPECT_EQ(test::runFaults(first->params, first->ui), "");
        for (std::size_t at = 0; at < first->ui.prompts().size(); ++at, ++runs) {
            SCOPED_TRACE("Cancel at prompt " + std::to_string(at));
            const std::unique_ptr<CommandRun> run = returnEverywhere(command, record, start, at);
            EXPECT_EQ(test::runFaults(run->params, run->ui), "");
        }
        ++runs;
    }
    std::cout << command.name << ": " << runs << " runs on hostile records\n";
}

INSTANTIATE_TEST_SUITE_P(EveryButton, CommandSweep, testing::ValuesIn(test::buttonCommands()),
                         [](const testing::TestParamInfo<Command>& test) {
                             return std::string(test.param.name);
                         });

} // namespace
} // namespace cheheng
