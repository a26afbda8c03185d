/*
 * Turns file bytes in UTF-8, UTF-16 or GBK into UTF-8 text and back, and reports the lines that
 * held unreadable bytes. Reading looks for a byte order mark, then tests for strict UTF-8, then
 * tries GBK. The UTF-8 and GBK decoders record byte offsets that linesOf turns into line numbers
 * afterwards, while the UTF-16 decoder counts lines as it goes. Writing first checks that the text
 * is strict UTF-8 and throws EncodingError for what cannot be written. GBK has two implementations
 * chosen at compile time, one on the Windows API and one on iconv, behind the same decodeGbk and
 * toGbkBytes.
 */
#include "text_encoding.h"

#include <cstdint>
#include <cstdio>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <iconv.h>
#endif

namespace cheheng::exchange {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// The length of the strict UTF-8 sequence at the start of `s`, 0 when none starts
// there (a stray continuation byte, an overlong form, a surrogate, a value past
// U+10FFFF, a sequence cut short).
std::size_t utf8SequenceLength(std::string_view s) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // Reads the first byte unchecked, so `s` must not be empty; callers test for that first.
    const unsigned char b0 = byte(0);
    if (b0 < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    // C0 and C1 could only start overlong forms of ASCII, so two-byte leads begin at C2.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) low = 0xA0;  // no overlong forms
        if (b0 == 0xED) high = 0x9F; // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        // A second byte below 0x90 would give a value under 0x10000, which fits in three bytes.
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F; // nothing past U+10FFFF
    } else {
        return 0;
    }
    // Must come before the reads below: a lone E4 at the end of the input gives 0 here instead of
    // reading past it.
    if (s.size() < length) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

// Joins the payload bits of the lead byte with six bits from each continuation byte: E7 9F B3
// gives 0x7000 | 0x7C0 | 0x33 = U+77F3 (石). It checks nothing, so `length` must be a nonzero
// result of utf8SequenceLength; any length but 1 to 3 reads four bytes.
char32_t utf8CodePoint(std::string_view s, std::size_t length) {
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
    switch (length) {
    case 1:
        return byte(0);
    case 2:
        return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3:
        return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default:
        return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) |
               (byte(3) & 0x3F);
    }
}

// Picks the shortest form for the value, so the output has no overlong sequences: U+00B0 becomes
// C2 B0. Surrogates are not turned away here; decodeUtf16 replaces them before calling.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Counts lines as the readers do: CR LF, LF and CR each end one. Fed the input's
// bytes (or UTF-16 units) in order; `line()` is the line of the unit fed next.
class LineCounter {
  public:
    void feed(char32_t unit) {
        if (unit == '\n') {
            if (!afterCr_) ++line_;
            afterCr_ = false;
        } else if (unit == '\r') {
            ++line_;
            afterCr_ = true;
        } else {
            afterCr_ = false;
        }
    }
    int line() const { return line_; }

  private:
    int line_ = 1;
    bool afterCr_ = false;
};

// Comparing with the last entry alone is enough to keep each line once, because callers pass line
// numbers that never fall.
void noteBadLine(std::vector<int>& lines, int line) {
    if (lines.empty() || lines.back() != line) lines.push_back(line);
}

// A decoder turns bytes into UTF-8 and says at which byte offsets it met a sequence
// it could not read (each replaced by U+FFFD).
struct Decoding {
    std::string text;
    std::vector<std::size_t> badOffsets;
};

std::vector<int> linesOf(std::string_view bytes, const std::vector<std::size_t>& offsets) {
    std::vector<int> lines;
    LineCounter counter;
    std::size_t i = 0;
    for (std::size_t offset : offsets) {
        for (; i < offset; ++i)
            counter.feed(static_cast<unsigned char>(bytes[i]));
        noteBadLine(lines, counter.line());
    }
    return lines;
}

Decoding decodeUtf8(std::string_view bytes) {
    Decoding d;
    d.text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t n = utf8SequenceLength(bytes.substr(i));
        if (n == 0) {
            d.badOffsets.push_back(i);
            d.text += kReplacement;
            // Moves on by one byte only, so that text after a broken sequence survives: E4 B8
            // followed by 'A' gives two U+FFFD and then the A.
            ++i;
        } else {
            d.text.append(bytes.substr(i, n));
            i += n;
        }
    }
    return d;
}

// Expects `bytes` with the byte order mark already cut off, or the mark would be decoded as a
// character. `encoding` is only stored in the result; `littleEndian` decides how the units are
// read.
DecodedText decodeUtf16(std::string_view bytes, bool littleEndian, Encoding encoding) {
    DecodedText out;
    out.encoding = encoding;
    LineCounter counter;
    const auto unitAt = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(littleEndian ? (a | (b << 8)) : ((a << 8) | b));
    };
    std::size_t i = 0;
    while (i + 1 < bytes.size()) {
        const char32_t unit = unitAt(i);
        // A pair needs four bytes, so a high surrogate in the last unit drops through to the
        // replacement below.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t next = unitAt(i + 2);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                // Each surrogate carries ten bits: D834 DD1E gives 0x10000 + 0xD000 + 0x11E =
                // U+1D11E.
                appendUtf8(out.text, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                i += 4;
                continue;
            }
        }
        // A surrogate without its partner uses up its own two bytes only, so the unit after it is
        // still read: D800 0041 gives U+FFFD and then A.
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            noteBadLine(out.badLines, counter.line());
            out.text += kReplacement;
        } else {
            appendUtf8(out.text, unit);
            counter.feed(unit);
        }
        i += 2;
    }
    if (i < bytes.size()) { // an odd byte at the end
        noteBadLine(out.badLines, counter.line());
        out.text += kReplacement;
    }
    return out;
}

// Pads to at least four digits and lets longer values grow: U+00B0, U+1D11E.
std::string hexCodePoint(char32_t c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

// The character is passed on its own as well as inside the message, so a handler can get at it
// without parsing the text.
[[noreturn]] void refuseCharacter(std::string_view character, char32_t c) {
    throw EncodingError("字符“" + std::string(character) + "”（" + hexCodePoint(c) + "）无法用 GBK 编码写出",
                        std::string(character));
}

[[noreturn]] void refuseNotUtf8() {
    throw EncodingError("文字不是有效的 UTF-8，无法写出", "");
}

// Runs before the conversion loops because they step by utf8SequenceLength; a length of 0 there
// would keep them on the same byte for ever.
void requireUtf8(std::string_view utf8) {
    if (!isStrictUtf8(utf8)) refuseNotUtf8();
}

#ifdef _WIN32

// Code page 936 through the Windows API. Conversions go through UTF-16.
constexpr UINT kGbkCodePage = 936;

std::wstring widen(std::string_view utf8) {
    // The API treats a length of 0 as an error, which would be reported below as text that is not
    // UTF-8.
    if (utf8.empty()) return {};
    // With no output buffer the call only measures; the second call fills a string of exactly that
    // size.
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                      static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) refuseNotUtf8();
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                        wide.data(), n);
    return wide;
}

std::string narrowToUtf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    // For CP_UTF8 the API requires the last two arguments, the default character and its flag, to
    // be null.
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

// Strict code page 936 text of `bytes`, or false.
bool gbkToWide(std::string_view bytes, std::wstring& wide) {
    // decodeGbk uses one string for many calls, so it is emptied first and a failure leaves no
    // characters from the call before.
    wide.clear();
    if (bytes.empty()) return true;
    // MB_ERR_INVALID_CHARS makes the call fail on an unreadable sequence instead of putting a
    // substitute in its place, which is how the caller learns that the bytes are not whole.
    const int n = MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                      static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0) return false;
    wide.assign(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                        wide.data(), n);
    return true;
}

Decoding decodeGbk(std::string_view bytes) {
    Decoding d;
    std::wstring wide;
    if (gbkToWide(bytes, wide)) {
        d.text = narrowToUtf8(wide);
        return d;
    }
    // Not whole: character by character, a two-byte sequence where one reads, else
    // one byte, else U+FFFD for the byte.
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            d.text += static_cast<char>(b);
            ++i;
            continue;
        }
        // The size test rejects two bytes that read as two separate characters: 0x80 followed by
        // '1' is the euro sign and a digit, so 0x80 is then read alone below.
        if (i + 1 < bytes.size() && gbkToWide(bytes.substr(i, 2), wide) && wide.size() == 1) {
            d.text += narrowToUtf8(wide);
            i += 2;
        } else if (gbkToWide(bytes.substr(i, 1), wide) && wide.size() == 1) {
            d.text += narrowToUtf8(wide);
            ++i;
        } else {
            d.badOffsets.push_back(i);
            d.text += kReplacement;
            ++i;
        }
    }
    return d;
}

// Converts the whole text at once and goes through it character by character only after a failure,
// to name the first one that GBK lacks.
std::string toGbkBytes(std::string_view utf8) {
    requireUtf8(utf8);
    const std::wstring wide = widen(utf8);
    if (wide.empty()) return {};
    BOOL usedDefault = FALSE;
    // WC_NO_BEST_FIT_CHARS stops the API from writing a lookalike for a character the code page
    // lacks; it sets usedDefault instead. The measuring call already reports this, so no output is
    // made for text that will be refused.
    const int n = WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide.data(),
                                      static_cast<int>(wide.size()), nullptr, 0, nullptr, &usedDefault);
    if (n > 0 && !usedDefault) {
        std::string out(static_cast<std::size_t>(n), '\0');
        WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                            out.data(), n, nullptr, nullptr);
        return out;
    }
    // Find the character at fault.
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t length = utf8SequenceLength(utf8.substr(i));
        const std::string_view character = utf8.substr(i, length);
        const std::wstring one = widen(character);
        usedDefault = FALSE;
        const int m = WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, one.data(),
                                          static_cast<int>(one.size()), nullptr, 0, nullptr, &usedDefault);
        if (m <= 0 || usedDefault) refuseCharacter(character, utf8CodePoint(character, length));
        i += length;
    }
    // Reached only when the text failed as a whole though each character converted alone.
    refuseNotUtf8();
}

#else

// glibc's iconv. A descriptor per call: conversions are not on any hot path that
// opening one would show in, and a descriptor is not safe to share between threads.
class Iconv {
  public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        // iconv_open signals failure with this value. Throwing from the constructor means the
        // destructor does not run, so iconv_close is not given an invalid descriptor.
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("系统不支持 GBK 编码转换（iconv）");
    }
    ~Iconv() { iconv_close(cd_); }
    // A copy would close the same descriptor a second time.
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts from `in` on; stops at the end or at a sequence it cannot convert.
    // Returns the number of bytes read; the output lands in `out`.
    std::size_t convert(std::string_view in, std::string& out, int& error) {
        // iconv takes a pointer to non-const input although it does not change the bytes.
        char* inPtr = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        char buffer[4096];
        error = 0;
        while (inLeft > 0) {
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t r = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            // Must come before the error check: what was converted ahead of a bad sequence is in
            // the buffer even when iconv returns -1.
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            if (r == static_cast<std::size_t>(-1)) {
                // E2BIG only means that the 4096-byte buffer is full; the next turn starts with an
                // empty one and goes on from where inPtr stands.
                if (errno == E2BIG) continue;
                error = errno;
                break;
            }
        }
        // iconv leaves inPtr at the start of the sequence it could not convert, so this count is
        // also the offset of that sequence in `in`.
        return in.size() - inLeft;
    }

  private:
    iconv_t cd_;
};

Decoding decodeGbk(std::string_view bytes) {
    Decoding d;
    // An ideograph takes two bytes in GBK and three in UTF-8, hence room for half as much again.
    d.text.reserve(bytes.size() + bytes.size() / 2);
    Iconv cd("UTF-8", "GBK");
    std::size_t i = 0;
    while (i < bytes.size()) {
        int error = 0;
        // Lands on the unreadable byte, with everything before it already in d.text: for CA AF CA
        // the first call reads two bytes (石) and stops at the cut-off lead, so offset 2 is
        // recorded.
        i += cd.convert(bytes.substr(i), d.text, error);
        if (error == 0) break;
        // EILSEQ or EINVAL (cut short at the end): the byte is unreadable. Going on
        // with the next byte picks up an ASCII byte that followed a lone lead byte.
        d.badOffsets.push_back(i);
        d.text += kReplacement;
        ++i;
    }
    return d;
}

std::string toGbkBytes(std::string_view utf8) {
    requireUtf8(utf8);
    std::string out;
    out.reserve(utf8.size());
    Iconv cd("GBK", "UTF-8");
    int error = 0;
    // On an error, `read` is where the character that GBK lacks begins, and utf8SequenceLength can
    // measure it from there.
    const std::size_t read = cd.convert(utf8, out, error);
    if (error != 0) {
        const std::string_view rest = utf8.substr(read);
        const std::size_t length = rest.empty() ? 0 : utf8SequenceLength(rest);
        if (length == 0) refuseNotUtf8();
        refuseCharacter(rest.substr(0, length), utf8CodePoint(rest, length));
    }
    return out;
}

#endif

} // namespace

std::string encodingName(Encoding encoding) {
    switch (encoding) {
    case Encoding::Utf8:
        return "UTF-8";
    case Encoding::Utf8Bom:
        return "UTF-8（带 BOM）";
    case Encoding::Utf16Le:
        return "UTF-16 LE";
    case Encoding::Utf16Be:
        return "UTF-16 BE";
    case Encoding::Gbk:
        return "GBK";
    }
    return "";
}

bool isStrictUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        // ASCII runs go eight bytes at a time.
        while (i + 8 <= bytes.size()) {
            std::uint64_t word = 0;
            // Built by shifts rather than by a cast, so neither alignment nor the machine's byte
            // order matters.
            for (int k = 0; k < 8; ++k)
                word |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i + k])) << (8 * k);
            // A byte of 0x80 or more has its top bit set, so one test finds any of them among the
            // eight. The sequence check below then takes over for one character before runs are
            // tried again.
            if (word & 0x8080808080808080ULL) break;
            i += 8;
        }
        // An ASCII run can end exactly at the end of the input, and utf8SequenceLength must not be
        // given an empty view.
        if (i >= bytes.size()) break;
        const std::size_t n = utf8SequenceLength(bytes.substr(i));
        if (n == 0) return false;
        i += n;
    }
    return true;
}

DecodedText decodeText(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        const std::string_view body = bytes.substr(3);
        Decoding d = decodeUtf8(body);
        // The offsets count from the end of the mark, so the lines are worked out over `body`, not
        // `bytes`.
        return {std::move(d.text), Encoding::Utf8Bom, linesOf(body, d.badOffsets)};
    }
    if (bytes.starts_with("\xFF\xFE")) return decodeUtf16(bytes.substr(2), true, Encoding::Utf16Le);
    if (bytes.starts_with("\xFE\xFF")) return decodeUtf16(bytes.substr(2), false, Encoding::Utf16Be);
    // Empty input and pure ASCII end here as well, as Utf8.
    if (isStrictUtf8(bytes)) return {std::string(bytes), Encoding::Utf8, {}};

    Decoding gbk = decodeGbk(bytes);
    std::vector<int> gbkLines = linesOf(bytes, gbk.badOffsets);
    if (gbkLines.empty()) return {std::move(gbk.text), Encoding::Gbk, {}};
    Decoding utf8 = decodeUtf8(bytes);
    std::vector<int> utf8Lines = linesOf(bytes, utf8.badOffsets);
    // Both readings have bad lines at this point: 1 as UTF-8 against 40 as GBK takes UTF-8, 3
    // against 1 takes GBK, and 2 against 2 stays with UTF-8.
    if (utf8Lines.size() <= gbkLines.size())
        return {std::move(utf8.text), Encoding::Utf8, std::move(utf8Lines)};
    return {std::move(gbk.text), Encoding::Gbk, std::move(gbkLines)};
}

namespace {

// Whether every character of UTF-8 text beyond ASCII is one a Chinese file of a
// surveyor holds: CJK ideographs, full-width forms, CJK and general punctuation
// (′ ″ “ ”), and ° ± · × ÷. GBK bytes that happen to be UTF-8 read as Latin, IPA,
// Greek or Cyrillic letters ("石1" as "ʯ1") and fail this.
bool plainChinese(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        char32_t u = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
            u = (u << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        // No range reaches past U+FFFF, so a four-byte character fails the test.
        const bool fits = u == 0xB0 || u == 0xB1 || u == 0xB7 || u == 0xD7 || u == 0xF7 ||
                          (u >= 0x2000 && u <= 0x206F) || (u >= 0x3000 && u <= 0x303F) ||
                          (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF) ||
                          (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF);
        if (!fits) return false;
    }
    return true;
}

} // namespace

DecodedText decodeText(std::string_view bytes, Encoding convention) {
    DecodedText decoded = decodeText(bytes);
    // A byte order mark, a GBK result or damaged UTF-8 settles the matter; only whole UTF-8
    // without a mark can have a second reading.
    if (decoded.encoding != Encoding::Utf8 || !decoded.badLines.empty()) return decoded;
    // Strict UTF-8 that reads as plain Chinese is UTF-8: GBK bytes seldom make
    // whole three-byte sequences of ideographs.
    if (plainChinese(decoded.text)) return decoded;
    Decoding gbk = decodeGbk(bytes);
    if (!linesOf(bytes, gbk.badOffsets).empty()) return decoded;
    decoded.ambiguous = true;
    // Any convention other than Gbk keeps the UTF-8 reading, still marked ambiguous. badLines is
    // empty for both readings, so it needs no change.
    if (convention == Encoding::Gbk) {
        decoded.text = std::move(gbk.text);
        decoded.encoding = Encoding::Gbk;
    }
    return decoded;
}

// Both notes advise a byte order mark because decodeText looks for it before anything else, which
// ends the doubt. Any value but Gbk gets the UTF-8 wording.
std::string ambiguousEncodingNote(Encoding taken) {
    return taken == Encoding::Gbk
               ? "文件的文字既可读作 GBK 也可读作 UTF-8，按这种文件的习惯读作 GBK；若它是 UTF-8，"
                 "请把它存为带 BOM 的 UTF-8 再读"
               : "文件的文字既可读作 UTF-8 也可读作 GBK，按这种文件的习惯读作 UTF-8；若它是 GBK，"
                 "请把它另存为带 BOM 的 UTF-8 再读";
}

std::string utf8ToGbk(std::string_view utf8) {
    return toGbkBytes(utf8);
}

std::string encodeText(std::string_view utf8, Encoding encoding) {
    switch (encoding) {
    case Encoding::Utf8:
    case Encoding::Utf8Bom:
        requireUtf8(utf8);
        return std::string(utf8);
    case Encoding::Gbk:
        return utf8ToGbk(utf8);
    case Encoding::Utf16Le:
    case Encoding::Utf16Be:
        break;
    }
    // Only the two UTF-16 encodings get past the switch; the others have returned.
    requireUtf8(utf8);
    const bool little = encoding == Encoding::Utf16Le;
    std::string out;
    // Twice the input is the most that can be needed: an ASCII byte becomes two bytes, and longer
    // sequences grow no further than that.
    out.reserve(utf8.size() * 2);
    // Writes one code unit in the chosen byte order: U+77F3 is F3 77 in little endian and 77 F3 in
    // big endian.
    const auto unit = [&](char32_t u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += little ? lo : hi;
        out += little ? hi : lo;
    };
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t n = utf8SequenceLength(utf8.substr(i));
        const char32_t c = utf8CodePoint(utf8.substr(i), n);
        // Splits the value into two ten-bit halves, the reverse of decodeUtf16: U+1D11E less
        // 0x10000 is 0xD11E, which gives D834 and DD1E.
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
        i += n;
    }
    return out;
}

// The views point at string literals, so they stay valid for the whole run. The marks are the same
// ones decodeText recognises.
std::string_view byteOrderMark(Encoding encoding) {
    switch (encoding) {
    case Encoding::Utf8Bom:
        return "\xEF\xBB\xBF";
    case Encoding::Utf16Le:
        return "\xFF\xFE";
    case Encoding::Utf16Be:
        return "\xFE\xFF";
    case Encoding::Utf8:
    case Encoding::Gbk:
        break;
    }
    return {};
}

} // namespace cheheng::exchange
