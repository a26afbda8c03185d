#include "xml_prune.h"

#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace cheheng::exchange {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool endsName(char c) {
    return isSpace(c) || c == '/' || c == '>';
}

// The bytes that stop the scan of a start tag: its end, a quote, a '<'.
constexpr auto kTagStops = [] {
    std::array<bool, 256> stops{};
    for (const unsigned char c : {'>', '"', '\'', '<'})
        stops[c] = true;
    return stops;
}();

// The end of the start tag beginning at `from` ('<'): the index of its '>', or npos
// where a quoted value or the tag runs to the end of the text, or a '<' comes
// first. Quoted values may hold '>' and '<'.
std::size_t startTagEnd(std::string_view text, std::size_t from) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin + from + 1;
    while (p < end) {
        while (p < end && !kTagStops[static_cast<unsigned char>(*p)])
            ++p;
        if (p == end || *p == '<') return std::string_view::npos;
        if (*p == '>') return static_cast<std::size_t>(p - begin);
        const void* closing = std::memchr(p + 1, *p, static_cast<std::size_t>(end - p - 1));
        if (!closing) return std::string_view::npos;
        p = static_cast<const char*>(closing) + 1;
    }
    return std::string_view::npos;
}

// The end (index past the last byte) of a declaration such as <!DOCTYPE …[ … ]>.
std::size_t declarationEnd(std::string_view text, std::size_t from) {
    int brackets = 0;
    char quote = 0;
    for (std::size_t i = from + 2; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            --brackets;
        } else if (c == '>' && brackets <= 0) {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

std::size_t pastMark(std::string_view text, std::size_t from, std::string_view mark) {
    const std::size_t at = text.find(mark, from);
    return at == std::string_view::npos ? at : at + mark.size();
}

} // namespace

std::string_view xmlLocalName(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool xmlRawAttribute(std::string_view startTag, std::string_view name, std::string_view& value) {
    std::size_t i = 1;
    while (i < startTag.size() && !endsName(startTag[i]))
        ++i;
    while (i < startTag.size()) {
        while (i < startTag.size() && (isSpace(startTag[i]) || startTag[i] == '/'))
            ++i;
        const std::size_t nameStart = i;
        while (i < startTag.size() && startTag[i] != '=' && !isSpace(startTag[i]) && startTag[i] != '>')
            ++i;
        const std::string_view attribute = startTag.substr(nameStart, i - nameStart);
        while (i < startTag.size() && isSpace(startTag[i]))
            ++i;
        if (i >= startTag.size() || startTag[i] != '=') return false;
        ++i;
        while (i < startTag.size() && isSpace(startTag[i]))
            ++i;
        if (i >= startTag.size() || (startTag[i] != '"' && startTag[i] != '\'')) return false;
        const char quote = startTag[i++];
        const std::size_t valueStart = i;
        while (i < startTag.size() && startTag[i] != quote)
            ++i;
        if (i >= startTag.size()) return false;
        if (attribute == name) {
            value = startTag.substr(valueStart, i - valueStart);
            return true;
        }
        ++i;
    }
    return false;
}

// Deeper than this no element is offered to `unused`: a reader of this library
// empties parts near the root, not within what it reads.
constexpr std::size_t kDeepestAsked = 4;

std::size_t pruneXml(std::span<char> buffer, const std::function<bool(const XmlElementSeen&)>& unused) {
    const std::string_view text(buffer.data(), buffer.size());
    std::vector<std::string_view> open;
    // Where emptying starts: the depth of the element being emptied, 0 for none.
    std::size_t emptyingDepth = 0;
    std::size_t emptiedTagEnd = 0;
    std::vector<std::pair<std::size_t, std::size_t>> ranges; // '>' of the start tag, past the end tag
    std::size_t i = text.find('<');
    while (i != std::string_view::npos) {
        std::size_t next;
        // Told apart by the byte after '<': nearly every one starts a tag.
        const char kind = i + 1 < text.size() ? text[i + 1] : '\0';
        if (kind == '!' && text.compare(i, 4, "<!--") == 0) {
            next = pastMark(text, i + 4, "-->");
        } else if (kind == '!' && text.compare(i, 9, "<![CDATA[") == 0) {
            next = pastMark(text, i + 9, "]]>");
        } else if (kind == '?') {
            next = pastMark(text, i + 2, "?>");
        } else if (kind == '!') {
            next = declarationEnd(text, i);
        } else if (kind == '/') {
            std::size_t end = i + 2;
            while (end < text.size() && !endsName(text[end]))
                ++end;
            const std::string_view name = text.substr(i + 2, end - i - 2);
            while (end < text.size() && isSpace(text[end]))
                ++end;
            if (open.empty() || open.back() != name || end >= text.size() || text[end] != '>') return 0;
            next = end + 1;
            if (emptyingDepth == open.size()) {
                ranges.emplace_back(emptiedTagEnd, next);
                emptyingDepth = 0;
            }
            open.pop_back();
        } else {
            const std::size_t end = startTagEnd(text, i);
            if (end == std::string_view::npos) return 0;
            std::size_t nameEnd = i + 1;
            while (nameEnd < end && !endsName(text[nameEnd]))
                ++nameEnd;
            if (nameEnd == i + 1) return 0;
            const std::string_view name = text.substr(i + 1, nameEnd - i - 1);
            const bool empty = text[end - 1] == '/';
            if (!empty) open.push_back(name);
            if (!empty && emptyingDepth == 0 && open.size() <= kDeepestAsked &&
                unused({std::span<const std::string_view>(open), text.substr(i, end + 1 - i)})) {
                emptyingDepth = open.size();
                emptiedTagEnd = end;
            }
            next = end + 1;
        }
        if (next == std::string_view::npos) return 0;
        i = text.find('<', next);
    }
    if (!open.empty()) return 0;
    for (const auto& [tagEnd, past] : ranges) {
        buffer[tagEnd] = '/';
        buffer[tagEnd + 1] = '>';
        std::memset(buffer.data() + tagEnd + 2, ' ', past - tagEnd - 2);
    }
    return ranges.size();
}

} // namespace cheheng::exchange
