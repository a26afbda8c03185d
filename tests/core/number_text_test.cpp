/*
 * Checks how doubles become text and text becomes doubles. Going out, formatFixed is held to a
 * table of awkward values and then, over many generated ones, to fixedByDefinition, a second
 * implementation built on printf; plainNumber is held to a table and to a round trip through
 * parseNumber. Going in, parseNumber must accept or refuse whole entries, full-width characters
 * included, and readNumber must also say why an entry was refused. A change to the rounding rule
 * has to be made in formatFixed and fixedByDefinition alike, or their comparison fails.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/number_text.h"

namespace cheheng {
namespace {

struct FixedCase {
    double value;
    int decimals;
    const char* text;
};

TEST(FormatFixed, RoundsThe15DigitFormHalfAwayFromZero) {
    // Rounding happens once, on the 15-digit form: 1.0005 becomes 1.00050000000000, a tie, hence
    // 1.001, while 2.0004999 is below the tie and stays 2.000. 999.9995 carries into a new leading
    // digit, and 1e20 needs zeros beyond its 15 digits.
    const FixedCase cases[] = {
        {2, 3, "2.000"},
        {1234.5, 3, "1234.500"},
        {-0.25, 3, "-0.250"},
        {0.0625, 3, "0.063"}, // exact tie in binary, goes away from zero
        {-0.0625, 3, "-0.063"},
        {1.0005, 3, "1.001"}, // held as 1.000499999..., its 15-digit form is a tie
        {-1.0005, 3, "-1.001"},
        {2.0004999, 3, "2.000"},
        {0.9995, 3, "1.000"},
        {999.9995, 3, "1000.000"},
        {0.0005, 3, "0.001"},
        {0.00049999, 3, "0.000"},
        {99.99999998, 3, "100.000"},
        {35.35533905932738, 3, "35.355"},
        {3412345.678, 3, "3412345.678"},
        {0, 3, "0.000"},
        {1e-20, 3, "0.000"},
        {1e20, 3, "100000000000000000000.000"},
        {45, 6, "45.000000"},
        {26.565051177078, 6, "26.565051"},
        {359.9999996, 6, "360.000000"},
        {0.0000005, 6, "0.000001"},
        {1.0 / 3.0, 6, "0.333333"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFixed(c.value, c.decimals), c.text) << c.value << " to " << c.decimals;
}

// formatFixed by its definition, on the text of printf: the value to 15 significant
// digits ("%.14e"), then that decimal rounded half away from zero at `decimals`.
std::string fixedByDefinition(double value, int decimals) {
    char buf[64];
    // Gives an optional sign, one digit, the point, 14 digits and the exponent: -1.0005 becomes
    // -1.00050000000000e+00.
    std::snprintf(buf, sizeof buf, "%.14e", value);
    const std::string text = buf;
    const bool negative = text[0] == '-';
    const std::size_t first = negative ? 1 : 0;
    // Skips the point at first + 1, so digits holds exactly 15 characters.
    std::string digits = text.substr(first, 1) + text.substr(first + 2, 14);
    const int exponent = std::atoi(text.c_str() + text.find('e') + 1);
    // digits[0] stands for 10^exponent; keep those down to 10^-decimals.
    const int keep = exponent + decimals + 1;
    // keep counts the digits down to the last decimal shown. 1.0005 to 3 decimals gives 0 + 3 + 1
    // = 4 and kept "1000"; 1e20 gives 24, so 9 zeros follow the 15 digits. Below 0 nothing is kept
    // and the result is zero.
    std::string kept;
    if (keep > 15)
        kept = digits + std::string(static_cast<std::size_t>(keep - 15), '0');
    else if (keep >= 0)
        kept = digits.substr(0, static_cast<std::size_t>(keep));
    // The first dropped digit alone decides. keep = 0 still rounds: for 0.0005 to 3 decimals
    // nothing is kept, but the dropped 5 makes "1". From keep = 15 on, no digit is dropped.
    if (keep >= 0 && keep < 15 && digits[static_cast<std::size_t>(keep)] >= '5') {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9')
            kept[--i] = '0';
        // Here each kept digit was 9, or none was kept, so a new leading 1 is needed: 999.9995 to
        // 3 decimals goes from 999999 through 000000 to 1000000.
        if (i == 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[i - 1];
    }
    // At least one digit must stand before the point: "1" to 3 decimals is padded to "0001" and
    // written 0.001.
    if (kept.size() < static_cast<std::size_t>(decimals) + 1)
        kept.insert(0, static_cast<std::size_t>(decimals) + 1 - kept.size(), '0');
    // Tested after rounding, so that -0.0004 to 3 decimals loses its minus sign.
    const bool zero = kept.find_first_not_of('0') == std::string::npos;
    std::string out = negative && !zero ? "-" : "";
    out += kept.substr(0, kept.size() - static_cast<std::size_t>(decimals));
    if (decimals > 0) out += "." + kept.substr(kept.size() - static_cast<std::size_t>(decimals));
    return out;
}

// Many values, shaped as results are (coordinates of 6 and 7 digits before the
// point, stations, angles, small offsets) and at every magnitude, with the values
// halfway between two shown ones and their neighbours a bit either side.
TEST(FormatFixed, GivesTheDigitsOfThe15DigitFormForManyValues) {
    // The seed is fixed, so a failure can be repeated. The unsigned multiplication below wraps
    // modulo 2^64, which the language defines.
    std::uint64_t x = 4242;
    auto next = [&] { // in [0, 1)
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top 53 bits divided by 2^53: a double holds each such value exactly, and 1 is never
        // reached.
        return static_cast<double>(x >> 11) / 9007199254740992.0;
    };
    for (int k = 0; k < 200000; ++k) {
        const int decimals = k % 10;
        const double scale = std::pow(10.0, decimals);
        // A power of ten from 1e-8 to 1e13, since floor(next() * 22) runs from 0 to 21.
        const double magnitude = std::pow(10.0, std::floor(next() * 22) - 8);
        const double sign = next() < 0.3 ? -1 : 1;
        double value = 0;
        switch (k % 5) {
        case 0:
            value = sign * magnitude * (1 + 9 * next());
            break;
        case 1:
            value = sign * (3000000 + 600000 * next());
            break;
        case 2: // halfway between two shown values
            // With 2 decimals, for example, (12 + 0.5) / 100 = 0.125 lies between 0.12 and 0.13.
            value = sign * (std::floor(next() * magnitude * scale) + 0.5) / scale;
            break;
        case 3: { // a shown value given with 6 decimals, then the next double either side
            const double six = sign * std::round(next() * 4e12) / 1e6;
            // A step of one double vanishes in the 15-digit form, so the neighbour must print like
            // the 6-decimal value itself.
            value = next() < 0.5 ? std::nextafter(six, 1e300) : std::nextafter(six, -1e300);
            break;
        }
        default:
            value = sign * std::round(next() * 1e7) / 1e4 * (1 + 1e-15 * (next() - 0.5));
            break;
        }
        // Stops at the first mismatch; hexfloat prints the exact double, which a decimal print
        // could hide.
        ASSERT_EQ(formatFixed(value, decimals), fixedByDefinition(value, decimals))
            << std::hexfloat << value << " to " << decimals;
    }
    EXPECT_EQ(fixedByDefinition(1.0005, 3), "1.001"); // the definition holds the known cases
    EXPECT_EQ(fixedByDefinition(-0.0004, 3), "0.000");
}

TEST(FormatFixed, ValuesThatRoundToZeroHaveNoMinusSign) {
    EXPECT_EQ(fixed3(-0.0), "0.000");
    EXPECT_EQ(fixed3(-0.0004), "0.000");
    EXPECT_EQ(fixed3(-1e-12), "0.000");
    EXPECT_EQ(fixed6(-4e-7), "0.000000");
    // The sign follows the rounded value: this one reaches -0.001 and keeps its minus.
    EXPECT_EQ(fixed3(-0.0005), "-0.001");
}

TEST(PlainNumber, WritesAtMost15SignificantDigitsWithoutTrailingZeros) {
    // 0.1 + 0.2 shows that the error beyond 15 digits disappears. The exponent form starts where
    // 15 digits no longer reach the units: 999999999999999 is plain, 1e15 is not. Small values
    // stay plain at 0.0001 and have an exponent at 1.5e-7, written with at least two digits.
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {2.5, "2.5"},
        {-12.125, "-12.125"},
        {100, "100"},
        {0.1 + 0.2, "0.3"},
        {1e10, "10000000000"},
        {99.99999998, "99.99999998"},
        {2.99994233414853, "2.99994233414853"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {3412345.678, "3412345.678"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {999999999999999, "999999999999999"},
        {1e15, "1E+15"},
        {-1.5e-7, "-1.5E-07"},
        {1.23456789012345678e17, "1.23456789012346E+17"},
        {1e-300, "1E-300"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(plainNumber(value), text);
}

TEST(PlainNumber, ReadsBackAsTheValueTo15Digits) {
    const double values[] = {0.1 + 0.2, 1.0 / 3.0,  -2.0 / 7.0,    3412345.6789012345, 1e15,
                             1.5e-7,    123.456e-9, 6.02214076e23, -9.87654321e-5,     41.6224437141203};
    for (double v : values) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.14e", v);
        // Compared with the value of the 15-digit text, not with v: 0.1 + 0.2 comes back as 0.3, a
        // different double.
        EXPECT_EQ(parseNumber(plainNumber(v)), std::strtod(buf, nullptr)) << plainNumber(v);
    }
}

TEST(ParseNumber, ReadsDecimalEntries) {
    const std::pair<const char*, double> cases[] = {
        {"12", 12},
        {" 12 ", 12},
        {"\t-3.5  ", -3.5},
        {"+4", 4},
        {"1.", 1},
        {".5", 0.5},
        {"-.25", -0.25},
        {"1e3", 1000},
        {"1E+03", 1000},
        {"-2.5e-2", -0.025},
        {"0.1", 0.1},
        {"1E10", 1e10},
        {"007", 7},
        {"3412345.678", 3412345.678},
        {"１２３．５", 123.5}, // full-width digits and point
        {"－７", -7},          // full-width minus
        {"＋７", 7},
        {"　5　", 5},  // ideographic spaces around
        {"1e-999", 0}, // too small for a double: reads as 0
    };
    for (const auto& [text, value] : cases) {
        std::optional<double> got = parseNumber(text);
        // ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE(got.has_value()) << '"' << text << '"';
        EXPECT_EQ(*got, value) << '"' << text << '"';
    }
}

TEST(ParseNumber, ReadsEveryFullWidthDigitAsItsAsciiDigit) {
    // A Chinese input method types ０ to ９ (U+FF10 to U+FF19), each where an ASCII
    // digit may stand: alone, inside a number, after a point and in an exponent.
    const char* const fullWidth[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
    for (int d = 0; d < 10; ++d) {
        const std::string w = fullWidth[d];
        // For d = 7 these read 7, 172, 0.7 and 2e7. The point and the exponent's e are full-width
        // as well.
        const std::pair<std::string, double> cases[] = {
            {w, d}, {"1" + w + "2", 102 + 10 * d}, {"0．" + w, d / 10.0}, {"2ｅ" + w, 2 * std::pow(10.0, d)}};
        for (const auto& [entry, value] : cases) {
            const std::optional<double> got = parseNumber(entry);
            ASSERT_TRUE(got.has_value()) << entry;
            EXPECT_EQ(*got, value) << entry;
        }
    }
}

TEST(ParseNumber, NeverGivesNegativeZero) {
    for (const char* text : {"-0", "-0.0", "-1e-999", "－０"}) {
        std::optional<double> got = parseNumber(text);
        ASSERT_TRUE(got.has_value()) << text;
        // Needs signbit, for -0.0 == 0.0 holds and an equality check would miss the sign.
        EXPECT_FALSE(std::signbit(*got)) << text;
    }
}

TEST(ParseNumber, RefusesWhatIsNotAFiniteNumber) {
    // The whole entry must be a finite decimal number, so a good start as in 12abc or 1e is not
    // enough. strtod by itself would accept nan, inf and 0x10.
    for (const char* text :
         {"",         " ",     "abc", "1e999", "-1e999", "nan",   "NaN",          "inf",      "-inf",
          "Infinity", "1,5",   "1 2", ".",     "-",      "+",     "e5",           "1e",       "1e+",
          "0x10",     "1.2.3", "--1", "+-1",   "1d5",    "12abc", "\xe4\xb8\x80", "\xff\xfe", "1　2"}) {
        EXPECT_EQ(parseNumber(text), std::nullopt) << '"' << text << '"';
    }
    EXPECT_EQ(parseNumber(std::string(10000, '9')), std::nullopt); // overflows a double
    EXPECT_EQ(parseNumber(std::string(10000, 'a')), std::nullopt);
    // An exponent of 5000 digits fits no built-in integer type; it must still count as too large
    // here and, when negative as on the next line, as zero.
    EXPECT_EQ(parseNumber("1e" + std::string(5000, '9')), std::nullopt);
    EXPECT_EQ(parseNumber("0.5e-" + std::string(5000, '9')), 0.0);
    EXPECT_EQ(parseNumber("0." + std::string(400, '0') + "1"), 0.0); // below the smallest double
    // The 1 stands at the 301st decimal, within a double's range, so a long entry is not refused
    // or zeroed for its length.
    EXPECT_EQ(parseNumber("0." + std::string(300, '0') + "1"), 1e-301);
}

TEST(ReadNumber, TellsATooLargeNumberAndDigitGroupsFromWhatIsNoNumber) {
    using F = NumberFault;
    // A blank or comma counts as grouping between digits of the number proper, and the rest must
    // be a number too: "1 2 x" is not one. 1.8e308 lies just above the largest double, about
    // 1.797e308.
    const std::pair<std::string, NumberFault> cases[] = {
        {"", F::NotANumber},
        {"abc", F::NotANumber},
        {"inf", F::NotANumber},
        {"1.2.3", F::NotANumber},
        {"1 e5", F::NotANumber},  // a blank, but not between digits
        {"- 1", F::NotANumber},   // nor here
        {"1e1 0", F::NotANumber}, // an exponent is never grouped
        {"1,", F::NotANumber},
        {",1", F::NotANumber},
        {"1 2 x", F::NotANumber},
        {"1e309", F::OutOfRange},
        {"-1e999", F::OutOfRange},
        {"1.8e308", F::OutOfRange},
        {"1e" + std::string(5000, '9'), F::OutOfRange},
        {std::string(10000, '9'), F::OutOfRange},
        {"3412 345.678", F::Grouped},
        {"1,234.5", F::Grouped},
        {"-1,000,000", F::Grouped},
        {"0.123 456", F::Grouped},
        {"1, 234", F::Grouped},
        {"1　234", F::Grouped},     // ideographic space
        {"１，２３４", F::Grouped}, // full-width comma
    };
    for (const auto& [text, fault] : cases) {
        const NumberReading read = readNumber(text);
        EXPECT_EQ(read.value, std::nullopt) << '"' << text << '"';
        EXPECT_EQ(read.fault, fault) << '"' << text << '"';
        // parseNumber gives the same refusal for each fault, without the reason.
        EXPECT_EQ(parseNumber(text), std::nullopt) << '"' << text << '"';
    }
    // The largest double and a value too small for one are numbers.
    EXPECT_EQ(readNumber("1.7976931348623157e308").value, 1.7976931348623157e308);
    // Too small is no fault, unlike too large: the value is 0.
    EXPECT_EQ(readNumber("1e-999").value, 0.0);
}

} // namespace
} // namespace cheheng
