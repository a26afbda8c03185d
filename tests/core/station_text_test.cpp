/*
 * Checks the text form of stations in both directions: formatStation writes metres as prefix,
 * kilometres, sign and metres, and parseStation reads such text, or plain metres, into a value, a
 * zone and a prefix. Tables of fixed cases cover the written form, the accepted spellings and the
 * exact message of each refusal. Two seeded random tests then join both functions, one starting
 * from typed digits and wanting the same text back, the other starting from doubles and wanting
 * the value back within rounding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "core/station_text.h"

namespace cheheng {
namespace {

// Rounding comes before the split into kilometres and metres. Splitting 999.9996 first would leave
// 0 km and a remainder that prints as 1000.000; rounded first it is 1000.000, which splits into
// K1+000.000.
TEST(FormatStation, RoundsTheWholeStationThenSplits) {
    struct Case {
        double metres;
        int decimals;
        const char* text;
    };
    // A negative station is split by its magnitude and its minus takes the place of the plus:
    // -1050.5 is 1 km and 50.5 m, so K1-050.500, and not -2 km with 949.5 m added.
    const Case cases[] = {
        {1234.567, 3, "K1+234.567"},
        {0, 3, "K0+000.000"},
        {5, 3, "K0+005.000"},
        {1000, 3, "K1+000.000"},
        {7814.19, 2, "K7+814.19"},
        {7814.19, 0, "K7+814"},
        {12345678.9, 1, "K12345+678.9"},
        {-50, 3, "K0-050.000"},
        {-1050.5, 3, "K1-050.500"},
        // Rounding carries into the kilometres.
        {999.9996, 3, "K1+000.000"},
        {999.9994, 3, "K0+999.999"},
        {1999.99951, 3, "K2+000.000"},
        {-999.9996, 3, "K1-000.000"},
        {999.5, 0, "K1+000"},
        {999.4999, 0, "K0+999"},
        {0.0625, 3, "K0+000.063"}, // a tie in binary goes away from zero
        {1.0005, 3, "K0+001.001"}, // a tie in its 15-digit form likewise
        // Nothing that rounds to zero shows a minus.
        {-0.0001, 3, "K0+000.000"},
        {-0.0, 3, "K0+000.000"},
        {-0.0005, 3, "K0-000.001"},
        {-0.4, 0, "K0+000"},
        {50.25, -1, "K0+050"}, // negative decimals count as 0
    };
    for (const Case& k : cases)
        EXPECT_EQ(formatStation(k.metres, k.decimals), k.text) << k.metres << " to " << k.decimals;
}

// The prefix is copied in front of the kilometres, so an empty one leaves bare digits. Zone 0
// means that no zone is shown; another zone follows a "#" after the metres.
TEST(FormatStation, WritesThePrefixAsGivenAndTheZoneWhenThereIsOne) {
    EXPECT_EQ(formatStation(50200, 3, "ZK"), "ZK50+200.000");
    EXPECT_EQ(formatStation(100, 1, "AK"), "AK0+100.0");
    EXPECT_EQ(formatStation(1234.567, 3, ""), "1+234.567");
    EXPECT_EQ(formatStation(ShownStation{1040, 2}), "K1+040.000#2");
    EXPECT_EQ(formatStation(ShownStation{1040, 0}), "K1+040.000");
    EXPECT_EQ(formatStation(ShownStation{-50, 12}, 1, "ZK"), "ZK0-050.0#12");
    // A value that is not finite has no kilometres to split off. It is written as a word alone,
    // without the prefix even where one is given.
    EXPECT_EQ(formatStation(std::nan(""), 3), "NaN");
    EXPECT_EQ(formatStation(-HUGE_VAL, 3, "ZK"), "-Infinity");
}

// A text parseStation must take and what it must give. Zone 0 stands for a text without "#"; the
// prefix is expected in ASCII capitals whatever case or width was typed, and empty where the text
// has none.
struct Accepted {
    const char* text;
    double value;
    int zone;
    const char* prefix;
};

// Values are compared exactly, not within a tolerance. Reading 7 and 814.19 separately and adding
// 7000 + 814.19 could miss the double nearest to 7814.19 by a last bit, which would fail here.
TEST(ParseStation, ReadsKNotationPlainMetresAndZones) {
    const Accepted cases[] = {
        {"K1+234.567", 1234.567, 0, "K"},
        {"K1+234.5", 1234.5, 0, "K"},
        {"k1+234.5", 1234.5, 0, "K"},
        {"1+234.5", 1234.5, 0, ""},
        {"K7+814.19", 7814.19, 0, "K"},
        {"K0+000.0000001", 1e-7, 0, "K"},
        {"K12345+678.9", 12345678.9, 0, "K"},
        {"K01+234", 1234, 0, "K"},
        {"K0-050", -50, 0, "K"},
        {"K0-050.000", -50, 0, "K"},
        {"K1-050.500", -1050.5, 0, "K"},
        {"ZK50+200", 50200, 0, "ZK"},
        {"zk50+200", 50200, 0, "ZK"},
        {"AK0+100", 100, 0, "AK"},
        {"ZDK3+100", 3100, 0, "ZDK"},
        {"1234.5", 1234.5, 0, ""},
        {"-50", -50, 0, ""},
        {"1.2345e3", 1234.5, 0, ""},
        {" K1+234.5 ", 1234.5, 0, "K"},
        {"\tK1+234.5\xE3\x80\x80", 1234.5, 0, "K"}, // ideographic space
        {"\xEF\xBC\xAB\xEF\xBC\x91\xEF\xBC\x8B\xEF\xBC\x92\xEF\xBC\x93\xEF\xBC\x94\xEF\xBC\x8E\xEF\xBC\x95",
         1234.5, 0, "K"}, // Ｋ１＋２３４．５
        {"\xEF\xBD\x8B\xEF\xBC\x90\xEF\xBC\x8D\xEF\xBC\x90\xEF\xBC\x95\xEF\xBC\x90", -50, 0,
         "K"}, // ｋ０－０５０
        {"K0\xE2\x88\x92"
         "050",
         -50, 0, "K"}, // the minus sign U+2212
        {"K1+040#2", 1040, 2, "K"},
        {"K1+040.000 # 2", 1040, 2, "K"},
        {"K1+040\xEF\xBC\x83\xEF\xBC\x92", 1040, 2, "K"}, // ＃２
        {"1040#2", 1040, 2, ""},
        {"K1+040#9999", 1040, 9999, "K"},
    };
    for (const Accepted& k : cases) {
        SCOPED_TRACE(k.text);
        const StationParse read = parseStation(k.text);
        // The station is dereferenced below, so the test must stop here when the text was refused.
        ASSERT_TRUE(read.station) << read.error;
        EXPECT_EQ(read.station->value, k.value);
        EXPECT_EQ(read.station->zone, k.zone);
        EXPECT_EQ(read.prefix, k.prefix);
        EXPECT_EQ(read.error, "");
    }
}

// -0.0 == 0.0 holds, so the comparison of values can't tell the two zeros apart; signbit can.
TEST(ParseStation, NeverGivesMinusZero) {
    for (const char* text : {"K0-000", "K0-000.000", "-0", "0-000.0#3"}) {
        const StationParse read = parseStation(text);
        ASSERT_TRUE(read.station) << text;
        EXPECT_EQ(read.station->value, 0.0) << text;
        EXPECT_FALSE(std::signbit(read.station->value)) << text;
    }
}

// The messages are compared whole, so a change of wording in the parser has to be made here as
// well.
constexpr const char* kEmpty = "桩号为空：请输入桩号，如 K1+234.500 或以米计的 1234.5";
constexpr const char* kUnreadable = "桩号格式有误：应写作 K1+234.500，或以米计，如 1234.5";
constexpr const char* kAfterPlus = "桩号格式有误：“+”后应为三位米数，如 K1+034.500";
constexpr const char* kAfterMinus = "桩号格式有误：“-”后应为三位米数，如 K0-050.000";
constexpr const char* kNegativeKm = "桩号格式有误：公里数不能为负；负桩号写作 K0-050.000（即 -50 m）";
constexpr const char* kSignBefore =
    "桩号格式有误：正负号不能写在公里数前，含义不明；负桩号写作 K0-050.000（即 -50 m），或以米计，如 -50";
constexpr const char* kPrefix =
    "桩号格式有误：字母前缀应以 K 结尾，至多四个字母，如 K1+234.500、ZK50+200.000、AK0+100.000";
constexpr const char* kZone = "桩号格式有误：“#”后应为段号（1 至 9999 的整数），如 K1+040.000#2";

// A refusal gives no station and one message. The order in which the parser decides shows in the
// cases: "#2" has a zone but nothing before it and counts as empty, not as a bad zone.
TEST(ParseStation, RefusesWithAMessageThatSaysWhy) {
    // 400 nines are well formed but exceed the largest double, about 1.8e308, so this text reaches
    // the message about range instead of one about format.
    const std::string manyKm = "K" + std::string(400, '9') + "+000";
    const std::pair<std::string, const char*> cases[] = {
        {"", kEmpty},
        {"   ", kEmpty},
        {"#2", kEmpty},
        {"K-1+950", kNegativeKm},
        {"K1+34.5", kAfterPlus},
        {"K1+1000", kAfterPlus},
        {"K1+", kAfterPlus},
        {"23+96.20", kAfterPlus}, // 100-foot stations are not K-notation
        {"K0-50", kAfterMinus},
        {"-3+034.54", kSignBefore}, // neither -3000 + 34.54 nor -3034.54
        {"+3+034.54", kSignBefore},
        {"-K0+050", kSignBefore},
        {"XY1+234", kPrefix},
        {"ABCDK1+000", kPrefix},
        {"K1+040#0", kZone},
        {"K1+040#", kZone},
        {"K1+040#2.5", kZone},
        {"K1+040#-1", kZone},
        {"K1+040#2#3", kZone},
        {"K1+040#10000", kZone},
        {"K1234.5", kUnreadable},
        {"K1", kUnreadable},
        {"K", kUnreadable},
        {"K+1+234", kUnreadable},
        {"abc", kUnreadable},
        {"1e999", kUnreadable},
        {"K1+234.5abc", kUnreadable},
        {"K1+234.5.6", kUnreadable},
        {"K1 + 234.5", kUnreadable},
        {"K1+234\xE7\xB1\xB3", kUnreadable}, // 米
        {"K1+234\xFF", kUnreadable},         // not UTF-8
        {manyKm, "桩号超出数值范围"},
    };
    for (const auto& [text, message] : cases) {
        const StationParse read = parseStation(text);
        EXPECT_FALSE(read.station) << text;
        EXPECT_EQ(read.error, message) << text;
    }
}

// Texts built from random digits, read and written back: the value is the decimal
// number the digits make (as the C library reads it) and the text comes back as typed.
TEST(StationText, TypedDigitsReadAsTheirNumberAndWriteBackAsTyped) {
    // The seed is fixed and the standard defines the generator's sequence, so a failing run can be
    // repeated.
    std::mt19937 random(20260412);
    // Digits are drawn one by one to keep leading zeros: three of them may be "007", which a
    // number turned to text would shorten.
    auto digits = [&](int count) {
        std::string out;
        for (int k = 0; k < count; ++k)
            out.push_back(static_cast<char>('0' + random() % 10));
        return out;
    };
    for (int run = 0; run < 4000; ++run) {
        // Decimals go round in fives and prefixes in threes, so 15 successive runs meet each
        // pairing of the two.
        const int decimals = static_cast<int>(run % 5);
        std::string km = std::to_string(random() % 100000);
        const std::string metres = digits(3);
        const std::string fraction = decimals > 0 ? "." + digits(decimals) : "";
        const bool negative = random() % 4 == 0;
        const char* prefix = run % 3 == 0 ? "ZK" : "K";
        const int zone = static_cast<int>(random() % 3);
        std::string text = prefix + km + (negative ? "-" : "+") + metres + fraction;
        if (zone > 0) text += "#" + std::to_string(zone);
        SCOPED_TRACE(text);

        const StationParse read = parseStation(text);
        ASSERT_TRUE(read.station) << read.error;
        // Kilometres 12, metres 034 and fraction .5 join to "12034.5", converted once. This gives
        // the nearest double without using the parser under test.
        double expected = std::strtod((km + metres + fraction).c_str(), nullptr);
        if (negative && expected != 0) expected = -expected;
        EXPECT_EQ(read.station->value, expected);
        EXPECT_EQ(read.station->zone, zone);
        EXPECT_EQ(read.prefix, prefix);
        // An all-zero negative reads as 0 and is written with "+".
        std::string written = text;
        if (expected == 0) written[written.find('-')] = '+';
        // Writing with the typed number of decimals brings back trailing zeros, which the value
        // itself does not hold.
        EXPECT_EQ(formatStation(*read.station, decimals, read.prefix), written);
    }
}

// K, kilometres, a sign, three digits of metres and, with decimals, the point and
// exactly that many digits.
bool hasStationShape(std::string_view text, int decimals) {
    // Moves the position past a run of digits and returns the run's length, so that the caller can
    // check the count and then look at the character that follows.
    auto digitsAt = [&](std::size_t& at) {
        const std::size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        return at - start;
    };
    std::size_t at = 1;
    if (text.empty() || text[0] != 'K' || digitsAt(at) == 0) return false;
    if (at == text.size() || (text[at] != '+' && text[at] != '-')) return false;
    ++at;
    if (digitsAt(at) != 3) return false;
    if (decimals == 0) return at == text.size();
    if (at == text.size() || text[at] != '.') return false;
    ++at;
    // The order matters: digitsAt moves the position first, and only then can it be compared with
    // the end of the text.
    return digitsAt(at) == static_cast<std::size_t>(decimals) && at == text.size();
}

// Values written with 0 to 4 decimals read back within half a unit of the last
// decimal, and the read value writes as the same text.
TEST(StationText, WrittenValuesReadBackWithinHalfAUnit) {
    std::mt19937_64 random(7);
    // Drawing the exponent evenly spreads the magnitudes from 0.0001 to 10 million over the
    // decades. Values that round to zero and values of thousands of kilometres both turn up.
    std::uniform_real_distribution<double> exponent(-4, 7);
    for (int run = 0; run < 5000; ++run) {
        const int decimals = run % 5;
        double value = std::pow(10.0, exponent(random));
        if (random() % 2) value = -value;
        const std::string text = formatStation(value, decimals);
        SCOPED_TRACE(text);
        ASSERT_TRUE(hasStationShape(text, decimals));
        const StationParse read = parseStation(text);
        ASSERT_TRUE(read.station) << read.error;
        const double unit = std::pow(10.0, -decimals);
        // With 3 decimals the unit is 0.001 and the bound 0.0005. The two small terms allow for
        // the rounding of doubles, the second growing with the value.
        EXPECT_LE(std::fabs(read.station->value - value), unit / 2 * (1 + 1e-9) + std::fabs(value) * 1e-15);
        EXPECT_EQ(formatStation(read.station->value, decimals), text);
    }
}

} // namespace
} // namespace cheheng
