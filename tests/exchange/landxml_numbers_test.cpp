// LandXML's numbers: each text read to the double that strtod gives it (the C
// library's correctly rounded reading, an independent computation), whatever way
// the reader takes to it; texts that are no xs:double refused.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "exchange/landxml_numbers.h"

namespace cheheng::exchange {
namespace {

// strtod's reading of a text that is a plain decimal number (no blanks around it).
double byStrtod(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    EXPECT_EQ(*end, '\0') << text;
    EXPECT_EQ(errno, 0) << text;
    return v;
}

void expectAsStrtod(const std::string& text) {
    const std::optional<double> read = readXmlDouble(text);
    ASSERT_TRUE(read.has_value()) << text;
    const double expected = byStrtod(text);
    // Bit for bit: a coordinate read one unit in the last place off is another point.
    EXPECT_EQ(*read, expected) << text << " read as " << std::hexfloat << *read << " against " << expected;
    EXPECT_FALSE(std::signbit(*read) && *read == 0) << text;
    // The same within a point's text, where the numbers are read in one pass.
    XmlNumbers listed;
    ASSERT_TRUE(readXmlNumbers(" " + text + "\t" + text + "\n", listed)) << text;
    ASSERT_EQ(listed.count, 2u) << text;
    EXPECT_EQ(listed[0], expected) << text;
    EXPECT_EQ(listed[1], expected) << text;
}

TEST(LandXmlNumbers, EveryTextReadsToTheDoubleStrtodGives) {
    // As files write them, and at the edges of the short way: 2^53 and one past it
    // in the digits, 22 and 23 fraction digits, digits past what a double holds,
    // exponents, a leading point, a sign, leading zeros.
    const char* const cases[] = {"3000155.88457268",
                                 "500090.00000000",
                                 "0.00000000",
                                 "180",
                                 "60.0000000000",
                                 "3496521.123456",
                                 "0.1",
                                 "0.3",
                                 "1.7976931348623157",
                                 "9007199254740992",
                                 "9007199254740993",
                                 "900719925474099.3",
                                 "900719925474099.7",
                                 "0.0000000000000000000001",
                                 "0.00000000000000000000012",
                                 "0.12345678901234567890123",
                                 "123456789012345678901234567890",
                                 "3000155.884572681234567",
                                 "1e5",
                                 "1.5E-3",
                                 "2.5e+2",
                                 ".5",
                                 "5.",
                                 "-12.5",
                                 "+7.25",
                                 "-0.000",
                                 "00012.50",
                                 "12345678",
                                 "12345678.87654321",
                                 "1234567890123456",
                                 "123456789.1234567",
                                 "0000000012345678.9"};
    for (const char* text : cases)
        expectAsStrtod(text);

    // Coordinates of millions with 6, 8 and 10 decimals, and lengths and directions, as
    // design programs write them: the short way must agree on every one.
    std::mt19937_64 random(20270103);
    std::uniform_int_distribution<long long> whole(0, 9999999), large(0, 99999999999);
    std::uniform_int_distribution<long long> fraction(0, 99999999);
    char text[64];
    for (int i = 0; i < 200000; ++i) {
        const int decimals = i % 3 == 0 ? 6 : (i % 3 == 1 ? 8 : 10);
        const long long f = fraction(random) % static_cast<long long>(std::pow(10, std::min(decimals, 8)));
        // Every fifth with eight digits or more before the point.
        std::snprintf(text, sizeof text, "%lld.%0*lld", i % 5 == 0 ? large(random) : whole(random), decimals,
                      f);
        expectAsStrtod(text);
        if (HasFatalFailure()) return;
    }
}

TEST(LandXmlNumbers, BlanksInfinityAndRefusals) {
    EXPECT_EQ(readXmlDouble(" \t12.5\r\n"), 12.5);
    EXPECT_EQ(readXmlDouble("INF"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(readXmlDouble("-infinity"), -std::numeric_limits<double>::infinity());
    for (const char* text :
         {"", " ", ".", "-", "1,5", "12.5m", "1e400", "NaN", "nan", "0x1p3", "1 2", "e5", "--1"})
        EXPECT_FALSE(readXmlDouble(text).has_value()) << text;
}

TEST(LandXmlNumbers, ListsAreCountedAndRefusedWhole) {
    XmlNumbers n;
    ASSERT_TRUE(readXmlNumbers("  3000155.88457268 500090.00000000\n 12.5 ", n));
    EXPECT_EQ(n.count, 3u);
    EXPECT_EQ(n[0], byStrtod("3000155.88457268"));
    EXPECT_EQ(n[1], 500090.0);
    EXPECT_EQ(n[2], 12.5);
    ASSERT_TRUE(readXmlNumbers("1 2 3 4 5 6", n));
    EXPECT_EQ(n.count, 6u);
    EXPECT_EQ(n[3], 4.0);
    ASSERT_TRUE(readXmlNumbers(" \n", n));
    EXPECT_EQ(n.count, 0u);
    // One that is not a number refuses the list, wherever it stands.
    EXPECT_FALSE(readXmlNumbers("1 2 x", n));
    EXPECT_FALSE(readXmlNumbers("1 2 3 4 INF", n));
    EXPECT_FALSE(readXmlNumbers("1 2 3 4 5 x", n));
}

} // namespace
} // namespace cheheng::exchange
