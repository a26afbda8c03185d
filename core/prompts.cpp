/*
 * Asks the user for values, checks the entries and ends a command that cannot go on. Every
 * question passes through askOrEnd, so a cancel leaves the command from any depth. Numeric
 * questions loop in askNumber until an entry reads, and choices loop until it is 1 or 2, each time
 * offering the refused text again.
 */
#include "prompts.h"

#include "number_text.h"
#include "station_text.h"

#include <cmath>

namespace cheheng {
namespace {

std::string askOrEnd(Context& c, std::string_view prompt, std::string_view offered) {
    std::optional<std::string> entry = c.ui.ask(prompt, offered);
    // endCommand must not return, since the next line dereferences the entry.
    if (!entry) endCommand();
    return std::move(*entry);
}

std::string_view refusalOf(NumberFault fault) {
    switch (fault) {
    case NumberFault::OutOfRange:
        return kNumberOutOfRange;
    case NumberFault::Grouped:
        return kDigitGroups;
    case NumberFault::NotANumber:
        break;
    }
    return kNotANumber;
}

// Asks until the entry reads as a number (or, where `station` is set, as K-notation
// too); gives the entry and its number.
std::pair<std::string, double> askNumber(Context& c, std::string_view prompt, std::string offered,
                                         bool station = false) {
    for (;;) {
        std::string entry = askOrEnd(c, prompt, offered);
        // The plain number is tried first, so 1234.5 never reaches the station reader; K1+234.5
        // fails here and is read below as 1234.5.
        const NumberReading number = readNumber(entry);
        if (number.value) return {std::move(entry), *number.value};
        const StationEntry read = station ? readStationEntry(entry) : StationEntry{};
        if (read.metres) return {std::move(entry), *read.metres};
        // An empty refusal means that the entry did not look like a station or that none was
        // asked, so the number fault picks the message.
        c.ui.message(read.refusal.empty() ? refusalOf(number.fault) : std::string_view(read.refusal));
        offered = std::move(entry);
    }
}

} // namespace

void promptValue(Context& c, std::string_view prompt, NumberParam target) {
    c.params[target] = askNumber(c, prompt, plainNumber(c.params[target]), asksStation(prompt)).second;
}

void promptText(Context& c, std::string_view prompt, LooseParam target) {
    c.params[target] = askOrEnd(c, prompt, looseText(c.params[target]));
}

std::string promptText(Context& c, std::string_view prompt, std::string_view offered) {
    return askOrEnd(c, prompt, offered);
}

void promptNumberText(Context& c, std::string_view prompt, LooseParam target) {
    // The number is dropped and only the text stored, so "1.50" keeps its form; looseNumber can
    // read it again.
    c.params[target] = askNumber(c, prompt, looseText(c.params[target])).first;
}

int choiceOf(std::string_view answer) {
    std::optional<double> value = parseNumber(answer);
    // An empty optional equals no number, so unreadable text falls through to 0, as does 1.5.
    if (value == 1.0) return 1;
    if (value == 2.0) return 2;
    return 0;
}

int looseChoice(const Loose& answer) {
    std::optional<double> value = looseNumber(answer);
    if (value == 1.0) return 1;
    if (value == 2.0) return 2;
    return 0;
}

int promptChoice(Context& c, std::string_view prompt, LooseParam target, std::string_view refusal,
                 Caret caret) {
    // The entry is stored before it is judged, so the next prompt offers it and a cancel leaves it
    // in the parameter.
    promptText(c, prompt, target);
    for (;;) {
        if (int choice = looseChoice(c.params[target])) return choice;
        c.ui.appendLog(std::string(kCrLf) + std::string(refusal), caret == Caret::Move);
        promptText(c, prompt, target);
    }
}

int promptSide(Context& c) {
    static constexpr std::string_view prompt = "1左,2右？";
    std::string answer = promptText(c, prompt, "");
    for (;;) {
        if (int choice = choiceOf(answer)) return choice;
        c.ui.appendLog(std::string(kCrLf) + "输入有误,1左,2右,请重输!");
        answer = promptText(c, prompt, answer);
    }
}

void refuse(Context& c, std::string_view message) {
    c.ui.message(message);
    c.ui.moveCaretToEnd();
    endCommand();
}

void withdraw(Context& c, std::string_view message) {
    c.ui.message(message);
    // The flag makes runCommand cut the log back to where the run started.
    throw CommandEnded{.withdrawn = true};
}

void askAgain(Context& c, std::string_view message, std::initializer_list<Reask> entries) {
    c.ui.message(message);
    for (const Reask& entry : entries)
        promptValue(c, entry.prompt, entry.target);
}

void requireFinite(Context& c, std::initializer_list<double> results) {
    for (double value : results)
        if (!std::isfinite(value)) withdraw(c, kOutOfRange);
}

std::string resultLine(std::string_view label, double value) {
    std::string line(kCrLf);
    line += label;
    line += fixed3(value);
    return line;
}

} // namespace cheheng
