#pragma once
// Number text of the program: what the prompts offer, what they read back and how
// results are written into the log. Independent of the user's locale: the decimal
// separator is always ".", there is never digit grouping.
#include <optional>
#include <string>
#include <string_view>

namespace cheheng {

// Fixed-point text with exactly `decimals` decimals ("0.000" is formatFixed(v, 3),
// "0.000000" is formatFixed(v, 6)). The value is first written to 15 significant
// digits and that decimal form is rounded half away from zero, so 1.0005 gives
// 1.001 and 0.0625 gives 0.063, as a person reading the number expects. A result
// that rounds to zero has no minus sign. At least one digit before the point.
std::string formatFixed(double value, int decimals);

inline std::string fixed3(double value) {
    return formatFixed(value, 3);
}
inline std::string fixed6(double value) {
    return formatFixed(value, 6);
}

// Plain decimal text with at most 15 significant digits: no grouping, no trailing
// zeros, no point for a whole number (0, 2.5, -12.125, 10000000000, 0.3 for
// 0.1 + 0.2). Magnitudes from 1E+15 up and below 1E-04 are written in exponent
// form ("1E+15", "1.5E-07"), which parseNumber reads back.
std::string plainNumber(double value);

// Reads an entry as a decimal number: blanks around it ignored (ASCII blanks and
// the ideographic space), full-width digits, point, signs and E read as their
// ASCII forms, then an optional sign, digits with an optional decimal point and an
// optional exponent. Anything else, and a value that does not fit a double
// (1e999) or is not finite, gives nullopt. A value too small for a double reads
// as 0. Never gives -0.
std::optional<double> parseNumber(std::string_view text);

// Why an entry gives no number.
enum class NumberFault {
    NotANumber, // anything that is not a number
    OutOfRange, // a number beyond the double range, as 1e309 or -1e999
    Grouped,    // a number written in digit groups, as "3412 345.678" or "1,234.5"
                // (parted by blanks or commas, ASCII or full-width)
};

// The number of an entry as parseNumber reads it, or why it has none.
struct NumberReading {
    std::optional<double> value;
    NumberFault fault = NumberFault::NotANumber; // when there is no value
};
NumberReading readNumber(std::string_view text);

} // namespace cheheng
