#include <gtest/gtest.h>

#include "record/cell_text.h"

namespace cheheng {
namespace {

struct TextCase {
    std::string stored;
    std::string text;
};

TEST(CellText, DecodesTheEscapesSpreadsheetApplicationsWrite) {
    const TextCase cases[] = {
        {"a_x000D_\nb", "a\r\nb"},              // Excel's CR of a CR LF
        {"_x005F_x000D_", "_x000D_"},           // an escaped underscore keeps the rest literal
        {"_x005f_x000d_", "_x000d_"},           // hex digits in either case
        {"_x0001__x0009_", "\x01\t"},           // characters XML cannot carry
        {"_xD83D__xDE00_", "\xF0\x9F\x98\x80"}, // a surrogate pair is one character
        {"_xD83D_", "_xD83D_"},                 // a lone surrogate stays as it stands
        {"_x00_ _X000D_ _x000G_ x000D_", "_x00_ _X000D_ _x000G_ x000D_"}, // not escapes
        {"方位角_x4E2D_", "方位角中"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeCellText(c.stored), c.text) << c.stored;
}

TEST(CellText, EncodesSoThatEveryTextDecodesBackExactly) {
    const TextCase cases[] = {
        {"\r\n方位角q=41.622444", "\r\n方位角q=41.622444"}, // CR, LF and Chinese stay as they are
        {"备注_x005F_x000D_", "备注_x000D_"},
        {"_x12", "_x12"}, // no escape to guard
        {"_x0001__x001F_\t", "\x01\x1F\t"},
        {"_xFFFE_", "\xEF\xBF\xBE"}, // a noncharacter XML excludes
        {" 1.50 ", " 1.50 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodeCellText(c.text), c.stored) << c.text;
        EXPECT_EQ(decodeCellText(encodeCellText(c.text)), c.text) << c.text;
    }
    // Bytes that are not UTF-8 cannot go into XML: each becomes U+FFFD.
    EXPECT_EQ(encodeCellText("a\xFF\xC3z"), "a\xEF\xBF\xBD\xEF\xBF\xBDz");
    EXPECT_EQ(encodeCellText("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"); // an encoded surrogate
}

// Each byte that does not belong to a well-formed sequence becomes one U+FFFD; the
// bounds of each byte after the lead, where a wrong decoder slips.
TEST(CellText, OnlyWellFormedUtf8IsKept) {
    const std::string r = "\xEF\xBF\xBD"; // U+FFFD
    const TextCase cases[] = {
        {"\xC2\x80|\xDF\xBF", "\xC2\x80|\xDF\xBF"},                 // U+0080, U+07FF
        {"\xC0\xAF|\xC1\xBF", r + r + "|" + r + r},                 // overlong pairs
        {"\xE0\xA0\x80|\xEF\xBF\xBF", "\xE0\xA0\x80|\xEF\xBF\xBF"}, // U+0800, U+FFFF
        {"\xE0\x9F\xBF", r + r + r},                                // overlong triple
        {"\xED\x9F\xBF|\xEE\x80\x80", "\xED\x9F\xBF|\xEE\x80\x80"}, // either side of the surrogates
        {"\xED\xBF\xBF", r + r + r},                                // the last surrogate
        {"\xF0\x90\x80\x80|\xF4\x8F\xBF\xBF", "\xF0\x90\x80\x80|\xF4\x8F\xBF\xBF"}, // U+10000, U+10FFFF
        {"\xF0\x8F\xBF\xBF", r + r + r + r},                                        // overlong quadruple
        {"\xF4\x90\x80\x80|\xF5\x80", r + r + r + r + "|" + r + r},                 // past U+10FFFF
        {"\xF8\x88\x80\x80\x80", r + r + r + r + r}, // five-byte forms are gone
        {"\x80方", r + "方"},                        // a lone continuation byte
        {"\xE6\x96z\xE6\x96", r + r + "z" + r + r},  // cut short, inside and at the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(validUtf8(c.stored), c.text) << c.stored;
}

TEST(CellText, EveryLineBreakBecomesCrLf) {
    const TextCase cases[] = {
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\r\nb", "a\r\nb"},
        {"a\rb\r", "a\r\nb\r\n"},
        {"a\n\rb", "a\r\n\r\nb"},
        {"a\xE2\x80\xA8"
         "b\xE2\x80\xA9",
         "a\r\nb\r\n"},
        {"\xE2\x80\xA7", "\xE2\x80\xA7"},             // a neighbour of the separators is no line break
        {"\r\r\n\n\xE2\x80", "\r\n\r\n\r\n\xE2\x80"}, // a CR LF between lone breaks; a cut separator
    };
    for (const auto& c : cases)
        EXPECT_EQ(withCrLf(c.stored), c.text) << c.stored;
}

TEST(CellText, CountsAsTheSpreadsheetApplicationsDo) {
    EXPECT_EQ(utf16Length("abc"), 3u);
    EXPECT_EQ(utf16Length("方位角"), 3u);
    EXPECT_EQ(utf16Length("\xF0\x9F\x98\x80"), 2u); // beyond the BMP: a surrogate pair
    EXPECT_EQ(utf16Length("a\xF4\x8F\xBF\xBF方\xC2\x80"), 5u);
}

TEST(CellText, ALongLogKeepsItsNewestLinesFromALineStart) {
    // Lines of 10 units each ("\r\n" + 8).
    std::string log;
    for (int i = 0; i < 10; ++i)
        log += "\r\n行" + std::to_string(i) + "abcdef";
    ASSERT_EQ(utf16Length(log), 100u);
    EXPECT_EQ(splitLog(log, 100).older, "");
    LogSplit split = splitLog(log, 35);
    EXPECT_EQ(split.older, log.substr(0, log.size() - split.kept.size()));
    EXPECT_EQ(split.kept, "行7abcdef\r\n行8abcdef\r\n行9abcdef"); // 28 units, starting a line
    EXPECT_EQ(splitLog(log, 37).kept, split.kept);
    split = splitLog(log, 38); // exactly from the start of a line
    EXPECT_EQ(split.kept, "行6abcdef\r\n行7abcdef\r\n行8abcdef\r\n行9abcdef");
    EXPECT_EQ(split.older.substr(split.older.size() - 2), "\r\n");

    // One line longer than the cell: cut at a character, never inside one.
    const std::string line = "\r\n" + std::string(10, 'x') + "\xF0\x9F\x98\x80" + "方位角";
    split = splitLog(line, 6);
    EXPECT_EQ(split.kept, "x\xF0\x9F\x98\x80方位角");
    split = splitLog(line, 4); // the pair does not fit
    EXPECT_EQ(split.kept, "方位角");
    EXPECT_EQ(std::string(split.older) + std::string(split.kept), line);
}

} // namespace
} // namespace cheheng
