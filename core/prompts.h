#pragma once
// The prompt and log steps that every command uses.
#include <initializer_list>
#include <string>
#include <string_view>

#include "context.h"

namespace cheheng {

inline constexpr std::string_view kCrLf = "\r\n";
inline constexpr std::string_view kNotANumber = "输入有误,请输入数字!";
inline constexpr std::string_view kNumberOutOfRange = "输入有误,数值超出范围,请重输!";
inline constexpr std::string_view kDigitGroups = "输入有误,数字不能分组,请重输!";

// Asks a number parameter, offering its current value as plain 15-digit text. An
// entry that does not read as a finite number is refused with a message box and
// asked again, offering the refused text: "输入有误,数值超出范围,请重输!" for a
// number beyond the double range (1e309), "输入有误,数字不能分组,请重输!" for one
// in digit groups ("3412 345.678", "1,234.5"), "输入有误,请输入数字!" for anything
// else. Cancel ends the command (CommandEnded) and leaves the parameter as it was. A
// prompt that asks a station (its text contains "桩号") also takes K-notation
// (K1+234.5 stores 1234.5); an entry written as a station but wrongly is refused with
// the message that says why (readStationEntry), and asked again in the same way.
void promptValue(Context& c, std::string_view prompt, NumberParam target);

// Asks a loose parameter and keeps the entry as text, exactly as typed. Cancel
// ends the command.
void promptText(Context& c, std::string_view prompt, LooseParam target);

// Asks an answer value of the command's own, offering `offered`; gives the entry
// as typed. Cancel ends the command.
std::string promptText(Context& c, std::string_view prompt, std::string_view offered);

// As promptText, but the entry must read as a number: other entries are refused as
// promptValue refuses them. The accepted entry is kept exactly as typed.
void promptNumberText(Context& c, std::string_view prompt, LooseParam target);

// The number of a choice answer when it is 1 or 2 (" 1 ", "1.0", "１" all give 1);
// 0 otherwise.
int choiceOf(std::string_view answer);
int looseChoice(const Loose& answer);

enum class Caret { Move, Stay };

// A choice asked into a loose parameter (the turning senses and grade directions).
// While the entry is not 1 or 2 as a number, appends CR LF + `refusal` to the log
// (moving the caret to the end or not) and asks again, offering the refused entry,
// which the parameter holds meanwhile. Gives 1 or 2.
int promptChoice(Context& c, std::string_view prompt, LooseParam target, std::string_view refusal,
                 Caret caret = Caret::Move);

// The side choice "1左,2右？": an answer of the command's own that starts empty,
// refused and asked again as above. Gives 1 (left) or 2 (right).
int promptSide(Context& c);

// Ends the command after the message box `message`, the caret moved to the end of
// the log. Values already entered stay, and so do the log lines of the run.
[[noreturn]] void refuse(Context& c, std::string_view message);

// Ends the command where no single entry is at fault, after the message box
// `message`, which says what is wrong and how to go on (never "请重输"). The run is
// withdrawn: runCommand takes every log line of it back out, those of the commands
// it ran too, and puts the caret at the end. Values already entered stay.
[[noreturn]] void withdraw(Context& c, std::string_view message);

// An entry that a check names, to be asked again.
struct Reask {
    std::string_view prompt;
    NumberParam target;
};

// The answer to a check on entries already asked that names the entries at fault
// ("…,请重输!"): the message box `message`, then each entry asked again with
// promptValue, in the order given, offering the value it holds, which is the
// refused one. The caller checks again.
void askAgain(Context& c, std::string_view message, std::initializer_list<Reask> entries);

inline constexpr std::string_view kOutOfRange = "输入有误,计算结果超出数值范围,请检查输入的数据!";

// A result that is not a finite number (entries so large or so small that the
// arithmetic overflows) withdraws the command with the message box kOutOfRange.
// Called on every result of a computation before any of them is stored or logged,
// so that no NaN or infinity is ever logged or stored.
void requireFinite(Context& c, std::initializer_list<double> results);

// CR LF, the label and the value formatted "0.000".
std::string resultLine(std::string_view label, double value);

} // namespace cheheng
