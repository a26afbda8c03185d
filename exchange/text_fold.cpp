/*
 * Walks text one code point at a time, to trim blanks off its ends or to reduce it to a comparison
 * key. Both trimCell and fold step through nextCodePoint, which advances by at least one byte, and
 * share one set of blanks. trimCell returns a view into its argument, whose bytes must outlive the
 * result; fold builds a new string.
 */
#include "text_fold.h"

namespace cheheng::exchange::detail {
namespace {

// The code point at `i` (advancing it), or the byte itself where the text is not
// UTF-8 there; header and cell texts come decoded, so that is a damaged cell only.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = b(i);
    std::size_t n = b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
    // A stray continuation byte, or a sequence cut off by the end, uses up one byte, so decoding
    // resumes at the next.
    if (n == 0 || i + n > s.size()) {
        ++i;
        return b0;
    }
    char32_t c = n == 1 ? b0 : n == 2 ? (b0 & 0x1F) : n == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) {
            ++i;
            return b0;
        }
        c = (c << 6) | (b(i + k) & 0x3F);
    }
    i += n;
    return c;
}

bool isBlankCodePoint(char32_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0x3000 || c == 0x00A0 || c == 0xFEFF;
}

void appendCodePoint(std::string& out, char32_t c, std::string_view original) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else {
        // Copying the source bytes keeps a damaged byte as it was instead of encoding its value
        // anew.
        out.append(original);
    }
}

} // namespace

std::string_view trimCell(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        std::size_t i = begin;
        if (!isBlankCodePoint(nextCodePoint(s, i))) break;
        begin = i;
    }
    std::size_t end = begin;
    std::size_t i = begin;
    while (i < s.size()) {
        const bool blank = isBlankCodePoint(nextCodePoint(s, i));
        // Blanks inside the text survive: "a b " leaves `end` at 3.
        if (!blank) end = i;
    }
    return s.substr(begin, end - begin);
}

std::string fold(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        char32_t c = nextCodePoint(text, i);
        if (isBlankCodePoint(c)) continue;
        // Full-width Ａ (U+FF21) becomes 0x41 here and 0x61 on the next line, so it matches a plain
        // "a".
        if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        appendCodePoint(out, c, text.substr(start, i - start));
    }
    return out;
}

} // namespace cheheng::exchange::detail
