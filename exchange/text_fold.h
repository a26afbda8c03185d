#pragma once
// Internal to this library: the forms in which headers and cells are compared.
#include <string>
#include <string_view>

namespace cheheng::exchange::detail {

// The text without the blanks around it (ASCII blanks, CR, LF, the ideographic
// space U+3000, no-break space, a stray byte order mark U+FEFF).
std::string_view trimCell(std::string_view text);

// A text brought to one form for comparing: no blanks anywhere, full-width ASCII
// forms (U+FF01..U+FF5E) read as ASCII, Latin letters in lower case.
std::string fold(std::string_view text);

} // namespace cheheng::exchange::detail
