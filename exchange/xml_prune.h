#pragma once
// Parts of an XML text that a reader does not use, emptied before it is parsed, so
// that a large unused part (a surface of millions of faces) costs its bytes in the
// file's buffer and nothing more.
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace cheheng::exchange {

// An element as the scan meets it: the names of its ancestors and its own (the
// root's first), as written (prefixes kept), and its start tag from '<' to '>'.
struct XmlElementSeen {
    std::span<const std::string_view> path;
    std::string_view startTag;
};

// Empties, in place, each element that `unused` picks: its start tag stays and is
// made an empty-element tag (<Surfaces a="1"/>), the bytes after it up to its end
// tag's '>' become spaces. Offsets and lines of everything else stay where they
// were, and a reader still finds the element, its name and its attributes. Within
// an element emptied nothing more is asked. The elements are counted where the
// text is well-formed as far as the scan goes (tags paired, comments, CDATA,
// processing instructions and quoted attribute values closed); where it is not,
// nothing is changed and the parser says where the fault lies. Only elements
// within four levels of the document (the root the first) are offered. Returns the
// number of elements emptied.
std::size_t pruneXml(std::span<char> text, const std::function<bool(const XmlElementSeen&)>& unused);

// The element's name without its prefix ("lx:Alignment" → "Alignment").
std::string_view xmlLocalName(std::string_view name);

// The value of attribute `name` in a start tag as written, without entities
// expanded; false where the tag has no such attribute.
bool xmlRawAttribute(std::string_view startTag, std::string_view name, std::string_view& value);

} // namespace cheheng::exchange
