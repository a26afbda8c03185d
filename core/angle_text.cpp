/*
 * Converts angles between text and double degrees, in degree-minute-second notation and in the
 * packed form that runs minutes and seconds together after the point. Both parsers fold the input
 * with notationAscii, strip the sign, cut the text into parts that each carry a unit, and leave
 * range checks and arithmetic to combine. Both formatters go through split, which rounds once
 * before dividing into fields, and differ only in the punctuation they add. Failures come back as
 * a message in AngleParse::error, which a successful parse leaves empty.
 */
#include "angle_text.h"

#include "notation_chars.h"
#include "number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace cheheng {
namespace {

using detail::isAsciiDigit;

constexpr std::string_view kEmpty = "角度为空：请输入角度，如 30.256、30°15′23.5″ 或 30 15 23.5";
constexpr std::string_view kUnreadable = "角度格式有误：应写作十进制度（如 30.256）、度分秒（如 30°15′23.5″）"
                                         "或以空格分开的度 分 秒（如 30 15 23.5）";
constexpr std::string_view kOrder = "角度格式有误：度、分、秒应依次写出，各至多一次，如 30°15′23.5″";
constexpr std::string_view kFractionNotLast = "角度格式有误：只有最后一项可带小数，如 30°15′23.5″";
constexpr std::string_view kMinutes = "角度有误：分应小于 60";
constexpr std::string_view kSeconds = "角度有误：秒应小于 60";
constexpr std::string_view kOutOfRange = "角度超出数值范围";
constexpr std::string_view kPackedEmpty = "角度为空：请按度.分秒输入，如 30.1523（即 30°15′23″）";
constexpr std::string_view kPackedUnreadable =
    "度.分秒格式有误：应写作度数、小数点、两位分、两位秒，如 30.1523（即 30°15′23″）";
// The packed form has no marks to point at, so these two name digit positions instead;
// parsePackedDms hands them to combine in place of kMinutes and kSeconds.
constexpr std::string_view kPackedMinutes = "度.分秒有误：分（小数点后第一、二位）应小于 60";
constexpr std::string_view kPackedSeconds = "度.分秒有误：秒（小数点后第三、四位）应小于 60";

// The values must stay consecutive from degrees to seconds: combine steps through them multiplying
// by 60, markedParts adds one to get the next unit, and parseAngle casts a part's index to a unit.
enum Unit { kDegrees = 0, kMinutesUnit = 1, kSecondsUnit = 2 };

AngleParse refused(std::string_view why) {
    AngleParse out;
    out.error = std::string(why);
    return out;
}

// One part of a degrees-minutes-seconds text: its unit and its digits as typed
// ("23.5"), never empty of digits.
struct Part {
    int unit = kDegrees;
    std::string text;
};

// True when a part's digits before the point stand for less than 60.
bool belowSixty(std::string_view text) {
    // Compares as text, so a digit run of any length cannot overflow. With leading zeros gone,
    // "059.9" leaves "59" and passes, "060" leaves "60" and fails, and ".5" leaves nothing and
    // passes.
    std::string_view whole = text.substr(0, text.find('.'));
    while (!whole.empty() && whole.front() == '0')
        whole.remove_prefix(1);
    return whole.size() < 2 || (whole.size() == 2 && whole < "60");
}

// The angle of parts in increasing units, each but the last a whole number. The
// value is formed in the last part's unit and divided once, so that whole minutes
// and seconds give the nearest double: 30°15′ is (30·60 + 15)/60.
AngleParse combine(const std::vector<Part>& parts, bool negative, std::string_view minutesError,
                   std::string_view secondsError) {
    // A point anywhere but in the last part is refused, even with no digits after it, so "30.°15′"
    // fails like "30.5°15′".
    for (std::size_t k = 0; k + 1 < parts.size(); ++k)
        if (parts[k].text.find('.') != std::string::npos) return refused(kFractionNotLast);
    // The limit holds for a leading part too: 75′ on its own is refused, while degrees have no
    // upper limit here.
    for (const Part& part : parts) {
        if (part.unit == kMinutesUnit && !belowSixty(part.text)) return refused(minutesError);
        if (part.unit == kSecondsUnit && !belowSixty(part.text)) return refused(secondsError);
    }
    double total = 0;
    int unit = kDegrees;
    for (const Part& part : parts) {
        // Runs once per unit step, so a skipped unit is still scaled: 30°23″ gives 30·60·60 + 23 =
        // 108023 before the division by 3600.
        for (; unit < part.unit; ++unit)
            total *= 60;
        const std::optional<double> value = parseNumber(part.text);
        if (!value) return refused(kOutOfRange);
        total += *value;
    }
    if (unit == kMinutesUnit) total /= 60;
    if (unit == kSecondsUnit) total /= 3600;
    // Parts that each parse can still overflow when multiplied by 60, so the result is checked
    // again.
    if (!std::isfinite(total)) return refused(kOutOfRange);
    AngleParse out;
    // A zero total stays plain 0, so "-0 0 0" does not yield negative zero.
    out.degrees = negative && total != 0 ? -total : total;
    return out;
}

// The tokens of a degrees-minutes-seconds text after its sign.
struct Token {
    bool isNumber = false;
    std::string text;    // a number's digits
    int unit = kDegrees; // a mark's unit
};

// Only ASCII marks are recognised, so other signs must already be folded by the caller. Blanks
// separate numbers but leave no token; nullopt means an unknown character or a malformed number.
std::optional<std::vector<Token>> tokens(std::string_view t) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < t.size()) {
        const char ch = t[i];
        if (ch == ' ') {
            ++i;
            continue;
        }
        if (isAsciiDigit(ch) || ch == '.') {
            const std::size_t start = i;
            // Counts digits on both sides of the point, so "5." and ".5" are numbers but a lone
            // "." is not.
            std::size_t digits = 0;
            while (i < t.size() && isAsciiDigit(t[i]))
                ++i, ++digits;
            if (i < t.size() && t[i] == '.') {
                ++i;
                while (i < t.size() && isAsciiDigit(t[i]))
                    ++i, ++digits;
            }
            // "30..5" or "30.5.5": numbers are separated by blanks or marks.
            if (digits == 0 || (i < t.size() && t[i] == '.')) return std::nullopt;
            out.push_back({true, std::string(t.substr(start, i - start)), kDegrees});
            continue;
        }
        int unit = 0;
        if (ch == 'd' || ch == 'D') {
            // The test for two apostrophes has to come before the single one, or 23'' would read
            // as two minutes marks.
            unit = kDegrees;
        } else if (ch == '\'' && i + 1 < t.size() && t[i + 1] == '\'') {
            unit = kSecondsUnit; // two apostrophes for the seconds mark
            ++i;
        } else if (ch == '\'' || ch == 'm' || ch == 'M') {
            unit = kMinutesUnit;
        } else if (ch == '"' || ch == 's' || ch == 'S') {
            unit = kSecondsUnit;
        } else {
            return std::nullopt;
        }
        ++i;
        out.push_back({false, {}, unit});
    }
    return out;
}

// The parts of marked tokens: each number followed by its mark, a last number
// without one taking the unit after the previous mark.
AngleParse markedParts(const std::vector<Token>& toks, bool negative) {
    std::vector<Part> parts;
    int next = kDegrees; // the smallest unit still free
    for (std::size_t k = 0; k < toks.size(); ++k) {
        if (!toks[k].isNumber) return refused(kUnreadable); // a mark without its number
        if (k + 1 < toks.size()) {
            if (toks[k + 1].isNumber) return refused(kUnreadable);
            // A unit below next is a repeat or a step back, as in 15′30°; skipping ahead, as in
            // 30°23″, is allowed.
            const int unit = toks[k + 1].unit;
            if (unit < next) return refused(kOrder);
            parts.push_back({unit, toks[k].text});
            next = unit + 1;
            // Steps over the mark just used, so the loop always resumes where a number is due.
            ++k;
        } else {
            // After a seconds mark no unit is left for a trailing number. Otherwise 30°15 takes 15
            // as minutes.
            if (next > kSecondsUnit) return refused(kOrder);
            parts.push_back({next, toks[k].text});
        }
    }
    return combine(parts, negative, kMinutes, kSeconds);
}

// Tells whether a formatted number rounded to zero, such as "0.00".
bool allZero(std::string_view digits) {
    return digits.find_first_not_of("0.") == std::string_view::npos;
}

// An angle split for display, its total seconds rounded to `decimals` decimals.
struct SplitAngle {
    bool negative = false;
    std::string degrees;
    char minutes[2] = {'0', '0'};
    char seconds[2] = {'0', '0'};
    std::string fraction; // "" or "." and the decimals of the seconds
};

// Needs a value below 100; the callers pass remainders below 60.
void twoDigits(char (&out)[2], std::uint64_t value) {
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
}

SplitAngle split(double degrees, int decimals) {
    if (decimals < 0) decimals = 0;
    SplitAngle out;
    const double magnitude = std::fabs(degrees);
    // Beyond this size the angle is shown in whole degrees, with minutes, seconds and decimals all
    // zero.
    if (magnitude >= 1e15) {
        out.negative = degrees < 0;
        out.degrees = formatFixed(magnitude, 0);
        if (decimals > 0) out.fraction = "." + std::string(static_cast<std::size_t>(decimals), '0');
        return out;
    }
    // Below 1e15° the whole seconds stay below 3.6e18, within 64 bits.
    const std::string total = formatFixed(magnitude * 3600, decimals);
    // The sign is decided after rounding, so a tiny negative angle that rounds to zero shows no
    // minus.
    out.negative = degrees < 0 && !allZero(total);
    const std::size_t point = total.find('.');
    std::uint64_t whole = 0;
    std::from_chars(total.data(), total.data() + (point == std::string::npos ? total.size() : point), whole);
    if (point != std::string::npos) out.fraction = total.substr(point);
    out.degrees = std::to_string(whole / 3600);
    twoDigits(out.minutes, whole % 3600 / 60);
    twoDigits(out.seconds, whole % 60);
    return out;
}

} // namespace

AngleParse parseAngle(std::string_view text) {
    const std::optional<std::string> ascii = detail::notationAscii(text);
    if (!ascii) return refused(kUnreadable);
    if (ascii->empty()) return refused(kEmpty);
    // A plain number is taken as decimal degrees before any splitting, so "30.1523" means 30.1523°
    // here, whereas parsePackedDms reads it as 30°15′23″.
    if (const std::optional<double> value = parseNumber(*ascii)) return {*value, {}};

    std::string_view t = *ascii;
    bool negative = false;
    if (t.front() == '+' || t.front() == '-') {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    // The sign must touch the first number: "- 30 15" is refused.
    if (t.empty() || t.front() == ' ') return refused(kUnreadable);
    const std::optional<std::vector<Token>> toks = tokens(t);
    if (!toks || toks->empty()) return refused(kUnreadable);

    bool marked = false;
    // One mark is enough to choose the marked reading, so "30 15′" is refused there instead of
    // being read by position.
    for (const Token& tok : *toks)
        marked = marked || !tok.isNumber;
    if (marked) return markedParts(*toks, negative);

    // Numbers separated by blanks: degrees, minutes and, when there are three, seconds.
    if (toks->size() < 2 || toks->size() > 3) return refused(kUnreadable);
    std::vector<Part> parts;
    for (std::size_t k = 0; k < toks->size(); ++k)
        parts.push_back({static_cast<int>(k), (*toks)[k].text});
    return combine(parts, negative, kMinutes, kSeconds);
}

AngleParse parsePackedDms(std::string_view text) {
    const std::optional<std::string> ascii = detail::notationAscii(text);
    if (!ascii) return refused(kPackedUnreadable);
    if (ascii->empty()) return refused(kPackedEmpty);
    std::string_view t = *ascii;
    bool negative = false;
    if (t.front() == '+' || t.front() == '-') {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    std::size_t i = 0;
    while (i < t.size() && isAsciiDigit(t[i]))
        ++i;
    const std::string_view degrees = t.substr(0, i);
    std::string_view fraction;
    if (i < t.size() && t[i] == '.') {
        fraction = t.substr(i + 1);
        for (char ch : fraction)
            if (!isAsciiDigit(ch)) return refused(kPackedUnreadable);
    } else if (i != t.size()) {
        return refused(kPackedUnreadable);
    }
    if (degrees.empty()) return refused(kPackedUnreadable);

    std::vector<Part> parts{{kDegrees, std::string(degrees)}};
    if (!fraction.empty()) {
        std::string digits(fraction);
        // Missing digits are zeros on the right: "30.5" becomes 5000, which is 30°50′00″ and not 5
        // minutes.
        if (digits.size() < 4) digits.append(4 - digits.size(), '0');
        parts.push_back({kMinutesUnit, digits.substr(0, 2)});
        std::string seconds = digits.substr(2, 2);
        // Digits past the fourth are decimals of the seconds, so "30.15235" gives 23.5″.
        if (digits.size() > 4) seconds += "." + digits.substr(4);
        parts.push_back({kSecondsUnit, seconds});
    }
    return combine(parts, negative, kPackedMinutes, kPackedSeconds);
}

std::string formatDms(double degrees, int secondDecimals) {
    if (!std::isfinite(degrees)) return formatFixed(degrees, 0);
    const SplitAngle a = split(degrees, secondDecimals);
    std::string out;
    if (a.negative) out.push_back('-');
    out += a.degrees;
    out += "°";
    out.append(a.minutes, 2);
    out += "′";
    out.append(a.seconds, 2);
    out += a.fraction;
    out += "″";
    return out;
}

std::string formatPackedDms(double degrees, int secondDecimals) {
    if (!std::isfinite(degrees)) return formatFixed(degrees, 0);
    const SplitAngle a = split(degrees, secondDecimals);
    std::string out;
    if (a.negative) out.push_back('-');
    out += a.degrees;
    out.push_back('.');
    out.append(a.minutes, 2);
    out.append(a.seconds, 2);
    // Drops the fraction's own point, since the text already has one: 30.256 with one decimal is
    // 30°15′21.6″ and comes out as "30.15216", which parsePackedDms splits the same way.
    if (!a.fraction.empty()) out.append(a.fraction, 1, std::string::npos);
    return out;
}

} // namespace cheheng
