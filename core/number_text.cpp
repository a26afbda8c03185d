#include "number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <system_error>
#include <utility>

namespace cheheng {
namespace {

// The value to 15 significant digits: the digits without point and the decimal
// exponent of the first one (value = d0.d1d2... * 10^exponent).
struct Digits15 {
    bool negative = false;
    std::string digits; // exactly 15 characters '0'..'9'
    int exponent = 0;
};

Digits15 digits15(double value) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    Digits15 out;
    if (!s.empty() && s.front() == '-') {
        out.negative = true;
        s.remove_prefix(1);
    }
    // s is "d.dddddddddddddde+XX"
    auto e = s.find('e');
    for (char ch : s.substr(0, e))
        if (ch != '.') out.digits.push_back(ch);
    std::string_view exp = s.substr(e + 1);
    if (!exp.empty() && exp.front() == '+') exp.remove_prefix(1);
    std::from_chars(exp.data(), exp.data() + exp.size(), out.exponent);
    // The nearest 15 digits of the largest doubles (from 1.797693134862315E+308 up)
    // lie beyond the double range, and their text would read as no number: they are
    // written rounded towards zero instead, as the largest 15-digit number below.
    constexpr std::string_view largest = "179769313486231";
    if (out.exponent == 308 && out.digits > largest) out.digits = largest;
    return out;
}

bool allZero(std::string_view digits) {
    for (char ch : digits)
        if (ch != '0') return false;
    return true;
}

// Adds one to a string of decimal digits.
void increment(std::string& digits) {
    for (auto i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

std::string nonFiniteText(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
}

} // namespace

namespace {

// The text of formatFixed where it can be had from the value scaled to whole units
// of the last decimal: `units` = |value| * 10^decimals as a double, below 10^12, so
// that its whole part and its fraction are exact. Going through 15 significant
// digits first moves the value by at most half a unit of its 15th digit, 5e-15 of
// it, and the product is off by at most 1.2e-16 of it: where the fraction lies
// farther than 1e-14 of the value from one half, both roundings give the same whole
// number of units. Nearer one half (a value such as 1.0005) the 15 digits decide,
// and this gives nullopt.
std::optional<std::string> scaledFixed(double value, int decimals) {
    static constexpr double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (decimals >= static_cast<int>(std::size(kPowers))) return std::nullopt;
    const double units = std::abs(value) * kPowers[decimals];
    if (!(units < 1e12)) return std::nullopt;
    const double whole = std::floor(units);
    const double fraction = units - whole;
    if (std::abs(fraction - 0.5) <= units * 1e-14) return std::nullopt;
    const auto n = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    // The units' digits, with zeros before them to at least one digit before the point.
    char digits[24];
    const char* const digitsEnd = std::to_chars(digits, digits + sizeof digits, n).ptr;
    char kept[40];
    char* end = kept;
    for (auto k = digitsEnd - digits; k < decimals + 1; ++k)
        *end++ = '0';
    end = std::copy(static_cast<const char*>(digits), digitsEnd, end);
    const auto before = static_cast<std::size_t>(end - kept) - static_cast<std::size_t>(decimals);
    char out[48];
    char* o = out;
    if (std::signbit(value) && n != 0) *o++ = '-';
    o = std::copy(kept, kept + before, o);
    if (decimals > 0) {
        *o++ = '.';
        o = std::copy(kept + before, end, o);
    }
    return std::string(out, o);
}

} // namespace

std::string formatFixed(double value, int decimals) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    if (decimals < 0) decimals = 0;
    if (std::optional<std::string> text = scaledFixed(value, decimals)) return std::move(*text);
    std::string kept; // the digits that stay, as a whole number of 10^-decimals units
    bool negative = false;
    if (value != 0) {
        Digits15 d = digits15(value);
        negative = d.negative;
        const int keep = d.exponent + decimals + 1; // digits before the rounding position
        if (keep >= 0) {
            if (keep <= 15) {
                kept = d.digits.substr(0, static_cast<std::size_t>(keep));
                if (keep < 15 && d.digits[static_cast<std::size_t>(keep)] >= '5') {
                    if (kept.empty()) kept = "0";
                    increment(kept);
                }
            } else {
                kept = d.digits + std::string(static_cast<std::size_t>(keep - 15), '0');
            }
        }
    }
    if (kept.size() < static_cast<std::size_t>(decimals) + 1)
        kept.insert(0, static_cast<std::size_t>(decimals) + 1 - kept.size(), '0');
    if (allZero(kept)) negative = false;
    std::string out;
    if (negative) out.push_back('-');
    const std::size_t intDigits = kept.size() - static_cast<std::size_t>(decimals);
    out.append(kept, 0, intDigits);
    if (decimals > 0) {
        out.push_back('.');
        out.append(kept, intDigits, std::string::npos);
    }
    return out;
}

std::string plainNumber(double value) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    if (value == 0) return "0";
    Digits15 d = digits15(value);
    std::string digits = d.digits;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out;
    if (d.negative) out.push_back('-');
    if (d.exponent >= 15 || d.exponent < -4) {
        out.push_back(digits[0]);
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits, 1, std::string::npos);
        }
        out.push_back('E');
        out.push_back(d.exponent < 0 ? '-' : '+');
        const int mag = d.exponent < 0 ? -d.exponent : d.exponent;
        if (mag < 10) out.push_back('0');
        out += std::to_string(mag);
        return out;
    }
    if (d.exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
        out += digits;
        return out;
    }
    const auto intDigits = static_cast<std::size_t>(d.exponent) + 1;
    if (digits.size() <= intDigits) {
        out += digits;
        out.append(intDigits - digits.size(), '0');
    } else {
        out.append(digits, 0, intDigits);
        out.push_back('.');
        out.append(digits, intDigits, std::string::npos);
    }
    return out;
}

namespace {

// Decodes one UTF-8 code point at text[pos]; advances pos. Invalid bytes give U+FFFD.
char32_t nextCodePoint(std::string_view text, std::size_t& pos) {
    const auto b0 = static_cast<unsigned char>(text[pos]);
    int len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || pos + static_cast<std::size_t>(len) > text.size()) {
        ++pos;
        return 0xFFFD;
    }
    char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[pos + static_cast<std::size_t>(k)]);
        if ((b >> 6) != 0x2) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    pos += static_cast<std::size_t>(len);
    return cp;
}

bool isBlank(char32_t cp) {
    return cp == ' ' || cp == '\t' || cp == '\r' || cp == '\n' || cp == 0x3000;
}

// The ASCII character a code point of a number stands for, or 0.
char asciiForm(char32_t cp) {
    if (cp < 0x80) return static_cast<char>(cp);
    if (cp >= 0xFF10 && cp <= 0xFF19) return static_cast<char>('0' + (cp - 0xFF10));
    switch (cp) {
    case 0xFF0E:
        return '.'; // ．
    case 0xFF0B:
        return '+'; // ＋
    case 0xFF0D:
        return '-'; // －
    case 0x2212:
        return '-'; // minus sign
    case 0xFF0C:
        return ','; // ， (a group separator: never part of a number)
    case 0xFF25:
        return 'E'; // Ｅ
    case 0xFF45:
        return 'e'; // ｅ
    default:
        return 0;
    }
}

bool isDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// Step 1: the entry in ASCII, the blanks around it dropped. A character that has no
// ASCII form in a number gives nullopt; blanks inside stay, as ' ', for the grammar
// to judge.
std::optional<std::string> toAscii(std::string_view text) {
    std::string ascii;
    ascii.reserve(text.size());
    std::size_t pos = 0;
    std::size_t trailingBlanks = 0;
    while (pos < text.size()) {
        const char32_t cp = nextCodePoint(text, pos);
        if (isBlank(cp)) {
            if (!ascii.empty()) {
                ascii.push_back(' ');
                ++trailingBlanks;
            }
            continue;
        }
        const char ch = asciiForm(cp);
        if (ch == 0) return std::nullopt;
        ascii.push_back(ch);
        trailingBlanks = 0;
    }
    ascii.resize(ascii.size() - trailingBlanks);
    return ascii;
}

// An ASCII entry that follows the grammar of a number.
struct NumberSyntax {
    bool negative = false;
    // Mantissa and exponent without the sign and the group separators, as
    // std::from_chars reads them.
    std::string unsignedText;
    // The power of ten of the first significant digit, counting the exponent;
    // nullopt when every digit is 0.
    std::optional<long long> magnitude;
    // Digits parted by blanks or commas ("3412 345.678", "1,234.5").
    bool grouped = false;
};

// A run of blanks and commas between two digits, as in a number written in digit
// groups: its length at text[i], or 0.
std::size_t groupSeparator(std::string_view text, std::size_t i) {
    if (i == 0 || !isDigit(text[i - 1])) return 0;
    std::size_t end = i;
    while (end < text.size() && (text[end] == ' ' || text[end] == ','))
        ++end;
    return end > i && end < text.size() && isDigit(text[end]) ? end - i : 0;
}

// Step 2: [sign] (digits [. digits*] | . digits) [(e|E) [sign] digits], where the
// digits of the mantissa may stand in groups; nullopt for anything else.
std::optional<NumberSyntax> grammar(std::string_view ascii) {
    NumberSyntax out;
    std::size_t i = 0;
    if (i < ascii.size() && (ascii[i] == '+' || ascii[i] == '-')) out.negative = ascii[i++] == '-';
    std::size_t digits = 0;                  // of the mantissa, so far
    std::optional<std::size_t> firstNonZero; // which of them is the first other than 0
    const auto takeDigits = [&] {
        const std::size_t before = digits;
        for (;;) {
            if (i < ascii.size() && isDigit(ascii[i])) {
                if (!firstNonZero && ascii[i] != '0') firstNonZero = digits;
                out.unsignedText.push_back(ascii[i++]);
                ++digits;
            } else if (const std::size_t run = groupSeparator(ascii, i)) {
                out.grouped = true;
                i += run;
            } else {
                return digits - before;
            }
        }
    };
    const std::size_t intDigits = takeDigits();
    if (i < ascii.size() && ascii[i] == '.') {
        out.unsignedText.push_back(ascii[i++]);
        takeDigits();
    }
    if (digits == 0) return std::nullopt;
    long long exponent = 0;
    if (i < ascii.size() && (ascii[i] == 'e' || ascii[i] == 'E')) {
        out.unsignedText.push_back(ascii[i++]);
        bool expNegative = false;
        if (i < ascii.size() && (ascii[i] == '+' || ascii[i] == '-')) {
            expNegative = ascii[i] == '-';
            out.unsignedText.push_back(ascii[i++]);
        }
        std::size_t expDigits = 0;
        for (; i < ascii.size() && isDigit(ascii[i]); ++i, ++expDigits) {
            if (exponent < 100000) exponent = exponent * 10 + (ascii[i] - '0');
            out.unsignedText.push_back(ascii[i]);
        }
        if (expDigits == 0) return std::nullopt;
        if (expNegative) exponent = -exponent;
    }
    if (i != ascii.size()) return std::nullopt;
    if (firstNonZero)
        out.magnitude =
            static_cast<long long>(intDigits) - 1 - static_cast<long long>(*firstNonZero) + exponent;
    return out;
}

// Step 3: the double a number stands for; nullopt when it lies beyond the double
// range. A value too small for a double is 0, and 0 is never -0.
std::optional<double> valueOf(const NumberSyntax& number) {
    // Where the first significant digit stands tells an overflow from an underflow.
    if (!number.magnitude) return 0.0;
    if (*number.magnitude > 400) return std::nullopt;
    if (*number.magnitude < -400) return 0.0;
    const std::string& text = number.unsignedText;
    double value = 0;
    const auto res =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        if (*number.magnitude > 0) return std::nullopt;
        return 0.0;
    }
    if (res.ec != std::errc() || res.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    if (value == 0) return 0.0;
    return number.negative ? -value : value;
}

} // namespace

NumberReading readNumber(std::string_view text) {
    const std::optional<std::string> ascii = toAscii(text);
    if (!ascii) return {};
    const std::optional<NumberSyntax> number = grammar(*ascii);
    if (!number) return {};
    if (number->grouped) return {std::nullopt, NumberFault::Grouped};
    if (const std::optional<double> value = valueOf(*number)) return {value};
    return {std::nullopt, NumberFault::OutOfRange};
}

std::optional<double> parseNumber(std::string_view text) {
    return readNumber(text).value;
}

} // namespace cheheng
