#include "cell_text.h"

namespace cheheng {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The length of the well-formed UTF-8 sequence at text[pos], or 0 when the bytes
// there are not one (overlong forms, surrogates and values past U+10FFFF
// included): the ranges of each byte by the lead byte, so that no code point is
// assembled.
std::size_t wellFormedLength(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[pos + k]); };
    const std::size_t left = text.size() - pos;
    const unsigned b0 = byte(0);
    const auto continuation = [&](std::size_t k) { return (byte(k) & 0xC0) == 0x80; };
    if (b0 < 0x80) return 1;
    if (b0 < 0xC2) return 0; // a continuation byte, or the lead of an overlong pair
    if (b0 < 0xE0) return left >= 2 && continuation(1) ? 2 : 0;
    if (b0 < 0xF0) {
        if (left < 3) return 0;
        const unsigned low = b0 == 0xE0 ? 0xA0 : 0x80;  // below: overlong
        const unsigned high = b0 == 0xED ? 0x9F : 0xBF; // above: a surrogate
        return byte(1) >= low && byte(1) <= high && continuation(2) ? 3 : 0;
    }
    if (b0 < 0xF5) {
        if (left < 4) return 0;
        const unsigned low = b0 == 0xF0 ? 0x90 : 0x80;  // below: overlong
        const unsigned high = b0 == 0xF4 ? 0x8F : 0xBF; // above: past U+10FFFF
        return byte(1) >= low && byte(1) <= high && continuation(2) && continuation(3) ? 4 : 0;
    }
    return 0;
}

// Where `text` first holds a byte that is not part of well-formed UTF-8, or npos.
std::size_t firstIllFormed(std::string_view text, std::size_t pos = 0) {
    while (pos < text.size()) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t length = wellFormedLength(text, pos);
        if (length == 0) return pos;
        pos += length;
    }
    return std::string_view::npos;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

int hexValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// The UTF-16 code unit of an "_xHHHH_" escape at text[pos], or -1.
long escapeAt(std::string_view text, std::size_t pos) {
    if (pos + 7 > text.size() || text[pos] != '_' || text[pos + 1] != 'x' || text[pos + 6] != '_') return -1;
    long unit = 0;
    for (std::size_t k = 2; k < 6; ++k) {
        const int digit = hexValue(text[pos + k]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool carriedByXml(char32_t cp) {
    return cp >= 0x20 || cp == '\t' || cp == '\n' || cp == '\r';
}

void appendEscape(std::string& out, char32_t unit) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "_x";
    for (int shift = 12; shift >= 0; shift -= 4)
        out.push_back(kHex[(unit >> shift) & 0xF]);
    out.push_back('_');
}

} // namespace

// The functions below copy runs of ordinary bytes whole: a log runs to tens of
// thousands of characters and is read and written at every start and exit.

std::string decodeCellText(std::string_view stored) {
    std::string out;
    out.reserve(stored.size());
    std::size_t from = 0; // the start of the run not yet copied
    for (std::size_t pos = stored.find('_'); pos != std::string_view::npos; pos = stored.find('_', pos)) {
        const long unit = escapeAt(stored, pos);
        if (unit < 0) {
            ++pos;
            continue;
        }
        out.append(stored.substr(from, pos - from));
        const long low = unit >= 0xD800 && unit <= 0xDBFF ? escapeAt(stored, pos + 7) : -1;
        if (low >= 0xDC00 && low <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                (static_cast<char32_t>(low) - 0xDC00));
            pos += 14;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            out.append(stored.substr(pos, 7));
            pos += 7;
        } else {
            appendUtf8(out, static_cast<char32_t>(unit));
            pos += 7;
        }
        from = pos;
    }
    out.append(stored.substr(from));
    return out;
}

std::string validUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t pos = firstIllFormed(text); pos != std::string_view::npos;
         pos = firstIllFormed(text, pos)) {
        out.append(text.substr(from, pos - from));
        appendUtf8(out, kReplacement);
        from = ++pos;
    }
    out.append(text.substr(from));
    return out;
}

std::string encodeCellText(std::string_view text) {
    std::string valid;
    std::string_view v = text;
    if (firstIllFormed(text) != std::string_view::npos) v = valid = validUtf8(text);
    std::string out;
    out.reserve(v.size());
    std::size_t from = 0;
    for (std::size_t pos = 0; pos < v.size(); ++pos) {
        const auto b = static_cast<unsigned char>(v[pos]);
        if (b >= 0x20 && b != '_' && b != 0xEF) continue; // none of the bytes looked at below
        const bool guarded = b == '_' && escapeAt(v, pos) >= 0;
        const bool uncarried = b < 0x20 && !carriedByXml(b);
        // U+FFFE and U+FFFF, the two noncharacters XML excludes.
        const bool excluded =
            b == 0xEF && (v.substr(pos, 3) == "\xEF\xBF\xBE" || v.substr(pos, 3) == "\xEF\xBF\xBF");
        if (!guarded && !uncarried && !excluded) continue;
        out.append(v.substr(from, pos - from));
        if (excluded) {
            appendEscape(out, v[pos + 2] == '\xBE' ? 0xFFFE : 0xFFFF);
            pos += 2;
        } else {
            appendEscape(out, b);
        }
        from = pos + 1;
    }
    out.append(v.substr(from));
    return out;
}

std::string withCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    std::size_t from = 0;
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        const char ch = text[pos];
        if (ch != '\n' && ch != '\r' && ch != '\xE2') continue; // none of the bytes looked at below
        std::size_t length = 0;                                 // of the line break at pos
        if (ch == '\n') {
            length = 1;
        } else if (ch == '\r') {
            if (text.substr(pos, 2) == "\r\n") {
                ++pos; // a CR LF stays as it is, in the run being copied
                continue;
            }
            length = 1;
        } else if (text.substr(pos, 3) == "\xE2\x80\xA8" || text.substr(pos, 3) == "\xE2\x80\xA9") {
            length = 3; // U+2028 LINE SEPARATOR, U+2029 PARAGRAPH SEPARATOR
        } else {
            continue;
        }
        out.append(text.substr(from, pos - from));
        out += "\r\n";
        from = pos + length;
        pos = from - 1;
    }
    out.append(text.substr(from));
    return out;
}

std::size_t utf16Length(std::string_view text) {
    // One unit for each byte that starts a character, one more for a four-byte
    // lead (a character past U+FFFF takes a surrogate pair); without branches.
    std::size_t units = 0;
    for (const char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        units += static_cast<std::size_t>((b & 0xC0) != 0x80) + static_cast<std::size_t>(b >= 0xF0);
    }
    return units;
}

LogSplit splitLog(std::string_view log, std::size_t limit) {
    if (utf16Length(log) <= limit) return {{}, log};
    // The earliest character boundary from which the rest fits.
    std::size_t start = log.size(), units = 0;
    while (start > 0) {
        std::size_t lead = start - 1;
        while (lead > 0 && (static_cast<unsigned char>(log[lead]) & 0xC0) == 0x80)
            --lead;
        const std::size_t cost = static_cast<unsigned char>(log[lead]) >= 0xF0 ? 2 : 1;
        if (units + cost > limit) break;
        units += cost;
        start = lead;
    }
    const std::size_t lineStart = log.find('\n', start > 0 ? start - 1 : 0);
    if (lineStart != std::string_view::npos && lineStart + 1 < log.size()) {
        start = lineStart + 1;
    } else if (start > 0 && log[start - 1] == '\r' && log[start] == '\n') {
        ++start; // never part a CR from its LF
    }
    return {log.substr(0, start), log.substr(start)};
}

} // namespace cheheng
