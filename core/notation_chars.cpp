#include "notation_chars.h"

namespace cheheng::detail {
namespace {

// Decodes one UTF-8 code point at text[pos] and advances pos; 0 for bytes that are
// not UTF-8 (overlong forms and surrogates included).
char32_t nextCodePoint(std::string_view text, std::size_t& pos) {
    const auto b0 = static_cast<unsigned char>(text[pos]);
    const std::size_t len = b0 < 0x80           ? 1
                            : (b0 >> 5) == 0x6  ? 2
                            : (b0 >> 4) == 0xE  ? 3
                            : (b0 >> 3) == 0x1E ? 4
                                                : 0;
    if (len == 0 || pos + len > text.size()) return 0;
    char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[pos + k]);
        if ((b >> 6) != 0x2) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    pos += len;
    return cp;
}

// The ASCII stand-in of a code point, or 0 when it has none.
char asciiFor(char32_t cp) {
    if (cp < 0x80) return cp == 0 ? 0 : static_cast<char>(cp);
    if (cp >= 0xFF10 && cp <= 0xFF19) return static_cast<char>('0' + (cp - 0xFF10));
    if (cp >= 0xFF21 && cp <= 0xFF3A) return static_cast<char>('A' + (cp - 0xFF21));
    if (cp >= 0xFF41 && cp <= 0xFF5A) return static_cast<char>('a' + (cp - 0xFF41));
    switch (cp) {
    case 0x3000: // ideographic space
        return ' ';
    case 0xFF0E: // ．
        return '.';
    case 0xFF0B: // ＋
        return '+';
    case 0xFF0D: // －
    case 0x2212: // minus sign
        return '-';
    case 0xFF03: // ＃
        return '#';
    case 0x00B0: // °
    case 0x00BA: // º, the ordinal mark that stands in for the degree sign on some keyboards
    case 0x02DA: // ˚
    case 0x5EA6: // 度
        return 'd';
    case 0x2032: // ′
    case 0x2019: // ’
    case 0x2018: // ‘
    case 0x00B4: // ´
    case 0xFF07: // ＇
    case 0x5206: // 分
        return '\'';
    case 0x2033: // ″
    case 0x201D: // ”
    case 0x201C: // “
    case 0xFF02: // ＂
    case 0x79D2: // 秒
        return '"';
    default:
        return 0;
    }
}

bool isBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

} // namespace

std::optional<std::string> notationAscii(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t cp = nextCodePoint(text, pos);
        if (cp == 0) return std::nullopt;
        const char ch = asciiFor(cp);
        if (ch == 0) return std::nullopt;
        out.push_back(isBlank(ch) ? ' ' : ch);
    }
    const auto first = out.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return out.substr(first, out.find_last_not_of(' ') + 1 - first);
}

} // namespace cheheng::detail
