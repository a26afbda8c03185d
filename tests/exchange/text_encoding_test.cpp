// Encodings of exchanged text files. The GBK bytes here are those of the GB 2312 /
// GBK code tables (桩 D7AE, 号 BAC5, 高 B8DF, 程 B3CC, the euro sign 80 of code page
// 936), written out by hand, not produced by the code under test.
#include <gtest/gtest.h>

#include "exchange/text_encoding.h"

namespace cheheng::exchange {
namespace {

TEST(DecodeText, FindsTheEncodingByByteOrderMarkThenStrictUtf8ThenGbk) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;
        Encoding encoding;
    };
    const Case cases[] = {
        {"ASCII", "K0+600,1,2\r\n", "K0+600,1,2\r\n", Encoding::Utf8},
        {"UTF-8", "桩号,高程\n", "桩号,高程\n", Encoding::Utf8},
        {"UTF-8 with BOM", "\xEF\xBB\xBF桩号", "桩号", Encoding::Utf8Bom},
        {"UTF-16 LE", std::string("\xFF\xFE\x69\x68\xF7\x53\x0D\x00\x0A\x00", 10), "桩号\r\n",
         Encoding::Utf16Le},
        {"UTF-16 BE", std::string("\xFE\xFF\x68\x69\x53\xF7", 6), "桩号", Encoding::Utf16Be},
        {"UTF-16 LE surrogate pair", std::string("\xFF\xFE\x34\xD8\x1E\xDD", 6), "𝄞", Encoding::Utf16Le},
        {"GBK", "\xD7\xAE\xBA\xC5,\xB8\xDF\xB3\xCC\r\n", "桩号,高程\r\n", Encoding::Gbk},
        {"GBK euro sign of code page 936",
         "\x80"
         "1",
         "€1", Encoding::Gbk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DecodedText d = decodeText(c.bytes);
        EXPECT_EQ(d.text, c.text);
        EXPECT_EQ(d.encoding, c.encoding);
        EXPECT_TRUE(d.badLines.empty());
    }
}

TEST(DecodeText, StrictUtf8RefusesOverlongFormsSurrogatesAndSequencesCutShort) {
    for (const char* bytes : {"\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE6\xA1",
                              "\x80", "\xF8\x88\x80\x80\x80"}) {
        SCOPED_TRACE(bytes);
        EXPECT_FALSE(isStrictUtf8(bytes));
    }
    EXPECT_TRUE(isStrictUtf8("\xF4\x8F\xBF\xBF")); // U+10FFFF
    EXPECT_TRUE(isStrictUtf8("ASCII run of sixteen, 桩"));
    EXPECT_TRUE(isStrictUtf8(std::string("\0a", 2)));
}

// A damaged line is named; the others are read as their encoding has them, counted
// with CR LF, LF and CR each ending one line.
TEST(DecodeText, NamesTheLinesItCannotReadAndKeepsTheOthers) {
    {
        // UTF-8 with one stray byte: read as UTF-8, not as GBK mojibake.
        const DecodedText d = decodeText("名,桩号\r\n1,\xFF\r\n2,高程\n");
        EXPECT_EQ(d.encoding, Encoding::Utf8);
        EXPECT_EQ(d.text, "名,桩号\r\n1,\xEF\xBF\xBD\r\n2,高程\n");
        EXPECT_EQ(d.badLines, std::vector<int>{2});
    }
    {
        // GBK with a lead byte cut off by the line end, and a byte GBK has not.
        const DecodedText d = decodeText("\xD7\xAE\xBA\xC5\r\n\xD7\r\n\xB8\xDF\rok\xFF\n\xB3\xCC");
        EXPECT_EQ(d.encoding, Encoding::Gbk);
        EXPECT_EQ(d.text, "桩号\r\n\xEF\xBF\xBD\r\n高\rok\xEF\xBF\xBD\n程");
        EXPECT_EQ(d.badLines, (std::vector<int>{2, 4}));
    }
    {
        const DecodedText d =
            decodeText(std::string("\xFF\xFE\x31\x00\x0A\x00\x00\xD8\x32\x00\x0A\x00\x33", 13));
        EXPECT_EQ(d.encoding, Encoding::Utf16Le);
        EXPECT_EQ(d.text, "1\n\xEF\xBF\xBD"
                          "2\n\xEF\xBF\xBD");
        EXPECT_EQ(d.badLines, (std::vector<int>{2, 3}));
    }
}

TEST(Utf8ToGbk, WritesGbkBytesAndRefusesWhatGbkCannotHoldNamingTheCharacter) {
    EXPECT_EQ(utf8ToGbk("桩号K0+600,高程"), "\xD7\xAE\xBA\xC5K0+600,\xB8\xDF\xB3\xCC");
    EXPECT_EQ(utf8ToGbk("€"), "\x80");
    EXPECT_EQ(utf8ToGbk(""), "");

    struct Case {
        std::string text, character, message;
    };
    for (const Case& c : {Case{"JD한1", "한", "字符“한”（U+D55C）无法用 GBK 编码写出"},
                          Case{"桩𝄞", "𝄞", "字符“𝄞”（U+1D11E）无法用 GBK 编码写出"}}) {
        try {
            utf8ToGbk(c.text);
            ADD_FAILURE() << c.text;
        } catch (const EncodingError& e) {
            EXPECT_EQ(e.character(), c.character);
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    EXPECT_THROW(utf8ToGbk("\xFF"), EncodingError);
}

TEST(EncodeText, ReadsBackAsItWasWrittenInEachEncoding) {
    const std::string text = "桩号，高程（m）·—€ K0+600\r\n";
    for (Encoding e :
         {Encoding::Utf8, Encoding::Utf8Bom, Encoding::Utf16Le, Encoding::Utf16Be, Encoding::Gbk}) {
        SCOPED_TRACE(encodingName(e));
        const std::string bytes = std::string(byteOrderMark(e)) + encodeText(text, e);
        const DecodedText d = decodeText(bytes);
        EXPECT_EQ(d.text, text);
        EXPECT_EQ(d.encoding, e);
    }
    EXPECT_EQ(encodeText("桩", Encoding::Utf16Be), "\x68\x69");
    EXPECT_EQ(encodeText("𝄞", Encoding::Utf16Le), "\x34\xD8\x1E\xDD");
    EXPECT_THROW(encodeText("\xC0\x80", Encoding::Utf8), EncodingError);
}

} // namespace
} // namespace cheheng::exchange
