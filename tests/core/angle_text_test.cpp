/*
 * Checks that typed angles become degrees, that degrees become text, and that the two directions
 * agree. The table tests pass fixed texts to parseAngle and parsePackedDms and compare either the
 * degrees or the exact refusal message, while the formatter tables pin rounding, carry and sign.
 * The last two tests chain the functions with seeded random input: one starts from typed text and
 * the other from a double, and both go through the marked and the packed form. An AngleParse holds
 * degrees on success and an error text on refusal, so the tests look at degrees before they
 * dereference it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "core/angle_text.h"

namespace cheheng {
namespace {

// Has no sign handling, so a negative angle must negate the whole result. -dms(30, 15, 0) is
// -30.25, while dms(-30, 15, 0) would give -29.75.
double dms(double d, double m, double s) {
    return d + m / 60 + s / 3600;
}

struct Read {
    std::string text;
    double degrees;
};

// Takes the parser as a function pointer so that both readers are held to the same conditions: a
// value is present, it is near the expected degrees, it is not negative zero, and the error text
// is empty.
void expectReads(AngleParse (*parse)(std::string_view), const Read& k) {
    SCOPED_TRACE(k.text);
    const AngleParse read = parse(k.text);
    // Stops before the dereference below if there is no value. It leaves just this helper, so the
    // caller's loop still goes on to its next row.
    ASSERT_TRUE(read.degrees) << read.error;
    EXPECT_NEAR(*read.degrees, k.degrees, 1e-12);
    // -0.0 == 0 is true, so the comparison alone cannot see a negative zero; signbit does. The row
    // "-0°00′00″" depends on this check.
    EXPECT_FALSE(*read.degrees == 0 && std::signbit(*read.degrees));
    EXPECT_EQ(read.error, "");
}

// An unmarked last number takes the unit after the one before it, so the 15 in "30°15" is minutes
// and gives 30.25. Units may also be skipped: "30°23.5″" has no minutes and "15′30″" no degrees,
// and the missing parts count as zero.
TEST(ParseAngle, ReadsDecimalDegreesMarkedAndBlankSeparatedForms) {
    // Some literals are split after a hex escape because an escape takes in all hex digits that
    // follow. Without the split, \x92 before "0°30′" would be read as \x920.
    const Read cases[] = {
        {"30.256", 30.256},
        {"-12.5", -12.5},
        {"400", 400},                                  // not reduced
        {"\xEF\xBC\x90\xEF\xBC\x8E\xEF\xBC\x95", 0.5}, // ０．５
        {"30°15′23.5″", dms(30, 15, 23.5)},
        {"30°15'23.5\"", dms(30, 15, 23.5)},
        {"30°15'23.5''", dms(30, 15, 23.5)},
        {"30º15′23.5″", dms(30, 15, 23.5)},
        {"30˚15’23.5”", dms(30, 15, 23.5)},
        {"30d15m23.5s", dms(30, 15, 23.5)},
        {"30D15M23.5S", dms(30, 15, 23.5)},
        {"30度15分23.5秒", dms(30, 15, 23.5)},
        {"30° 15′ 23.5″", dms(30, 15, 23.5)},
        {"  30°15′23.5″  ", dms(30, 15, 23.5)},
        {"\xEF\xBC\x93\xEF\xBC\x90°\xEF\xBC\x91\xEF\xBC\x95′", 30.25}, // ３０°１５′
        {"212°08′05″", dms(212, 8, 5)},
        {"2°01′", dms(2, 1, 0)},
        {"0°59′59.999″", dms(0, 59, 59.999)},
        // Parts left out, and a last number without its mark.
        {"30°", 30},
        {"30.5°", 30.5},
        {"30°15.5′", dms(30, 15.5, 0)},
        {"30°15", 30.25},
        {"30°15′23.5", dms(30, 15, 23.5)},
        {"30°23.5″", dms(30, 0, 23.5)},
        {"15′30″", dms(0, 15, 30)},
        {"23.5″", dms(0, 0, 23.5)},
        // Blank-separated.
        {"30 15 23.5", dms(30, 15, 23.5)},
        {"30 15", 30.25},
        {"30 15.5", dms(30, 15.5, 0)},
        {" 30  15  23.5 ", dms(30, 15, 23.5)},
        {"30\xE3\x80\x80"
         "15\xE3\x80\x80"
         "23.5",
         dms(30, 15, 23.5)}, // ideographic spaces
        // A sign applies to the whole angle.
        {"-30°15′23.5″", -dms(30, 15, 23.5)},
        {"-30 15 0", -30.25},
        {"\xE2\x88\x92"
         "0°30′",
         -0.5}, // the minus sign U+2212
        {"+30°15′", 30.25},
        {"-0°00′00″", 0},
    };
    for (const Read& k : cases)
        expectReads(parseAngle, k);
}

// The messages are compared word for word, so a change of wording in the parser needs the same
// change here.
constexpr const char* kUnreadable = "角度格式有误：应写作十进制度（如 30.256）、度分秒（如 30°15′23.5″）"
                                    "或以空格分开的度 分 秒（如 30 15 23.5）";
// Covers units written backwards ("30′15°"), a repeated unit ("30°15°") and a number after the
// seconds, which has no unit left to take ("30″15").
constexpr const char* kOrder = "角度格式有误：度、分、秒应依次写出，各至多一次，如 30°15′23.5″";
constexpr const char* kFraction = "角度格式有误：只有最后一项可带小数，如 30°15′23.5″";
// The limit excludes 60 itself and also applies to minutes without a mark, as in "30°75". Degrees
// have no such limit: "400" is accepted in the test above.
constexpr const char* kMinutes = "角度有误：分应小于 60";
constexpr const char* kSeconds = "角度有误：秒应小于 60";

// The rows also fix which fault is reported. "90″" breaks the limit although no minutes precede
// it, and "30.5°15′" is a fraction fault although both numbers are in range. A sign may stand only
// at the front and directly before its number, so "30°-15′" and "- 30°" are unreadable. The 400
// nines have a readable form but exceed the largest double, about 1.8e308, and so get the range
// message.
TEST(ParseAngle, RefusesWithAMessageThatSaysWhy) {
    const std::pair<std::string, const char*> cases[] = {
        {"", "角度为空：请输入角度，如 30.256、30°15′23.5″ 或 30 15 23.5"},
        {"30°60′", kMinutes},
        {"30°075′", kMinutes},
        {"30°75", kMinutes},
        {"30 60 00", kMinutes},
        {"30°15′60″", kSeconds},
        {"30°15′60.0″", kSeconds},
        {"30 15 60", kSeconds},
        {"90″", kSeconds},
        {"30.5°15′", kFraction},
        {"30 15.5 20", kFraction},
        {"30′15°", kOrder},
        {"30°15°", kOrder},
        {"30″15", kOrder},
        {"abc", kUnreadable},
        {"30°-15′", kUnreadable},
        {"30 -15 0", kUnreadable},
        {"30 15 23 5", kUnreadable},
        {"°15′", kUnreadable},
        {"30°′", kUnreadable},
        {"- 30°", kUnreadable},
        {"30..5", kUnreadable},
        {"30.5.5", kUnreadable},
        {"30°15′23.5″ abc", kUnreadable},
        {"30°15′23.5″\xFF", kUnreadable},
        {std::string(400, '9') + "°", "角度超出数值范围"},
    };
    for (const auto& [text, message] : cases) {
        const AngleParse read = parseAngle(text);
        EXPECT_FALSE(read.degrees) << text;
        EXPECT_EQ(read.error, message) << text;
    }
}

// The digits after the point are read by position: two for minutes, two for seconds, and the rest
// as decimals of a second. "30.15235" is 30°, 15′ and 23.5″, and "30.00599" is 30°, 00′ and 59.9″.
// Missing digits count as zeros on the right.
TEST(ParsePackedDms, ReadsMinutesAndSecondsFromTheTypedDigits) {
    const Read cases[] = {
        {"30.1523", dms(30, 15, 23)},
        {"212.0805", dms(212, 8, 5)},
        {"30.1", dms(30, 10, 0)}, // 30°10′, not 30°01′
        {"30.15235", dms(30, 15, 23.5)},
        {"2.01", dms(2, 1, 0)}, // 2°01′, where the double 2.01 would split into 2°00′59.99″
        {"-30.1523", -dms(30, 15, 23)},
        {"30", 30},
        {"30.", 30},
        {"0.0001", dms(0, 0, 1)},
        {"359.5959", dms(359, 59, 59)},
        {"30.00599", dms(30, 0, 59.9)},
        {" 30.1523 ", dms(30, 15, 23)},
        {"\xEF\xBC\x93\xEF\xBC\x90\xEF\xBC\x8E\xEF\xBC\x91\xEF\xBC\x95\xEF\xBC\x92\xEF\xBC\x93",
         dms(30, 15, 23)},
    };
    for (const Read& k : cases)
        expectReads(parsePackedDms, k);
}

// Missing digits are filled in before the limits are checked, so "30.6" means 60 minutes and is
// refused. The form needs a digit before the point and takes no exponent, marks or inner blanks,
// so "1e3" is unreadable here although it is a valid number.
TEST(ParsePackedDms, RefusesMinutesOrSecondsOfSixtyAndOtherForms) {
    constexpr const char* unreadable =
        "度.分秒格式有误：应写作度数、小数点、两位分、两位秒，如 30.1523（即 30°15′23″）";
    constexpr const char* minutes = "度.分秒有误：分（小数点后第一、二位）应小于 60";
    constexpr const char* seconds = "度.分秒有误：秒（小数点后第三、四位）应小于 60";
    const std::pair<const char*, const char*> cases[] = {
        {"30.6", minutes}, // 60′
        {"30.7523", minutes},
        {"30.0060", seconds},
        {"30.0075", seconds},
        {"30.006", seconds}, // 30.0060
        {"", "角度为空：请按度.分秒输入，如 30.1523（即 30°15′23″）"},
        {"abc", unreadable},
        {"30°15′", unreadable},
        {"1e3", unreadable},
        {"30.15.23", unreadable},
        {".1523", unreadable},
        {"- 30.1", unreadable},
        {"30 15", unreadable},
    };
    for (const auto& [text, message] : cases) {
        const AngleParse read = parsePackedDms(text);
        EXPECT_FALSE(read.degrees) << text;
        EXPECT_EQ(read.error, message) << text;
    }
}

// Rounding the total first is what makes the carry work. 29.99999999° is 107999.999964″, which
// rounds to 108000.0″ and splits into 30°00′00.0″. Splitting first would leave 59.999964″, which
// would print as 60.0″.
TEST(FormatDms, RoundsTheTotalSecondsThenSplits) {
    struct Case {
        double degrees;
        int decimals;
        const char* text;
    };
    // A negative number of decimals behaves as 0. In the 1e15 row the angle is 3.6e19 tenths of a
    // second, more than a 64-bit integer can hold, so a count kept in such an integer would break
    // it.
    const Case cases[] = {
        {dms(30, 15, 23.5), 1, "30°15′23.5″"},
        {30.25639, 1, "30°15′23.0″"},
        {dms(212, 8, 5), 0, "212°08′05″"},
        {dms(2, 1, 0), 2, "2°01′00.00″"},
        {0, 1, "0°00′00.0″"},
        {-30.25, 1, "-30°15′00.0″"},
        {dms(0, 0, 0.5), 0, "0°00′01″"}, // half a second goes away from zero
        {-dms(0, 0, 0.5), 0, "-0°00′01″"},
        // Never 59′60″: the rounding carries into minutes and degrees.
        {29.99999999, 1, "30°00′00.0″"},
        {29.99999999, 0, "30°00′00″"},
        {359.99999999, 1, "360°00′00.0″"},
        {dms(30, 59, 59.96), 1, "31°00′00.0″"},
        {dms(30, 14, 59.96), 1, "30°15′00.0″"},
        {dms(30, 14, 59.94), 1, "30°14′59.9″"},
        // Nothing that rounds to zero shows a minus.
        {-1e-8, 1, "0°00′00.0″"},
        {-1e-9, 4, "0°00′00.0000″"},
        {dms(10, 5, 3), -2, "10°05′03″"},
        {1e15, 1, "1000000000000000°00′00.0″"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(formatDms(k.degrees, k.decimals), k.text) << k.degrees << " to " << k.decimals;
    EXPECT_EQ(formatDms(std::nan("")), "NaN");
}

// The places carry the meaning, so trailing zeros must stay: 2°01′ is "2.0100". 30.25652777° is
// 30°15′23.499972″, which gives 23 seconds with no decimals and 23.5 with one.
TEST(FormatPackedDms, WritesAllFourDigitsRoundedAsFormatDms) {
    EXPECT_EQ(formatPackedDms(dms(30, 15, 23)), "30.1523");
    EXPECT_EQ(formatPackedDms(30.25652777, 0), "30.1523");
    EXPECT_EQ(formatPackedDms(30.25652777, 1), "30.15235");
    EXPECT_EQ(formatPackedDms(dms(2, 1, 0)), "2.0100");
    EXPECT_EQ(formatPackedDms(-30.25), "-30.1500");
    EXPECT_EQ(formatPackedDms(29.99999999), "30.0000");
    EXPECT_EQ(formatPackedDms(dms(212, 8, 5), 2), "212.080500");
}

// Angles built from random degrees, minutes, seconds and decimals, written as a user
// would: each form reads as d + m/60 + s/3600 and writes back as typed.
TEST(AngleText, TypedPartsReadAsTheirAngleAndWriteBackAsTyped) {
    // A fixed seed gives the same sequence on every run, so a failure can be repeated.
    std::mt19937 random(1523);
    // Pads to two digits and is valid for 0 to 99 only.
    auto two = [](unsigned v) { return std::string(1, char('0' + v / 10)) + char('0' + v % 10); };
    for (int run = 0; run < 4000; ++run) {
        const int decimals = run % 5;
        const unsigned d = random() % 720, m = random() % 60, s = random() % 60;
        std::string fraction;
        // The decimals are drawn as digits, not computed, so the text to be written back is known
        // exactly, trailing zeros included.
        for (int k = 0; k < decimals; ++k)
            fraction.push_back(static_cast<char>('0' + random() % 10));
        const std::string secondsText = two(s) + (decimals > 0 ? "." + fraction : "");
        const bool negative = random() % 3 == 0;
        const std::string sign = negative ? "-" : "";
        const double seconds = std::stod(secondsText);
        double expected = d + m / 60.0 + seconds / 3600.0;
        if (negative && expected != 0) expected = -expected;

        const std::string marked = sign + std::to_string(d) + "°" + two(m) + "′" + secondsText + "″";
        // Minutes are left unpadded here, so one-digit minutes between blanks are tested as well.
        const std::string blanks = sign + std::to_string(d) + " " + std::to_string(m) + " " + secondsText;
        // The decimals follow the seconds with no second point: 30°05′07.25″ becomes "30.050725".
        const std::string packed = sign + std::to_string(d) + "." + two(m) + two(s) + fraction;
        SCOPED_TRACE(marked);
        for (const AngleParse& read : {parseAngle(marked), parseAngle(blanks), parsePackedDms(packed)}) {
            ASSERT_TRUE(read.degrees) << read.error;
            EXPECT_NEAR(*read.degrees, expected, 1e-12);
        }
        // A zero angle typed with a minus is written without it, so that text cannot come back as
        // typed and is left out.
        if (expected != 0 || !negative) {
            EXPECT_EQ(formatDms(*parseAngle(marked).degrees, decimals), marked);
            EXPECT_EQ(formatPackedDms(*parsePackedDms(packed).degrees, decimals), packed);
        }
    }
}

// Any angle written with 0 to 4 decimals of seconds reads back within half a unit of
// the last decimal, and the read value writes as the same text.
TEST(AngleText, WrittenAnglesReadBackWithinHalfAUnit) {
    std::mt19937_64 random(30);
    // The standard does not fix the algorithm of this distribution, so the values may differ
    // between standard libraries even with the same seed.
    std::uniform_real_distribution<double> angle(-720, 720);
    for (int run = 0; run < 5000; ++run) {
        const int decimals = run % 5;
        // Every seventh value lies 1e-9° below a whole degree, about 3.6e-6″. That is less than
        // half a unit even at four decimals, so a positive value must carry through seconds and
        // minutes into the degrees.
        const double value = run % 7 == 0 ? std::round(angle(random)) - 1e-9 : angle(random);
        // Half a unit of the last decimal, turned from seconds into degrees: with one decimal it
        // is 0.05 / 3600, about 1.39e-5. The factor and the added 1e-13 leave room for
        // floating-point error; doubles near 720 are about 1.1e-13 apart.
        const double halfUnit = std::pow(10.0, -decimals) / 2 / 3600 * (1 + 1e-9) + 1e-13;
        const std::string text = formatDms(value, decimals);
        const AngleParse read = parseAngle(text);
        ASSERT_TRUE(read.degrees) << text << ": " << read.error;
        EXPECT_LE(std::fabs(*read.degrees - value), halfUnit) << text;
        EXPECT_EQ(formatDms(*read.degrees, decimals), text);

        const std::string packed = formatPackedDms(value, decimals);
        const AngleParse readPacked = parsePackedDms(packed);
        ASSERT_TRUE(readPacked.degrees) << packed << ": " << readPacked.error;
        EXPECT_LE(std::fabs(*readPacked.degrees - value), halfUnit) << packed;
        EXPECT_EQ(formatPackedDms(*readPacked.degrees, decimals), packed);
    }
}

} // namespace
} // namespace cheheng
