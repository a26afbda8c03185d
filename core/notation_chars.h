#pragma once
// Internal to the station and angle readers (station_text.cpp, angle_text.cpp): the
// typed text brought to ASCII so that their grammars see one form of each sign.
#include <optional>
#include <string>
#include <string_view>

namespace cheheng::detail {

// The text in ASCII, the blanks around it dropped:
// - blanks (space, tab, CR, LF, the ideographic space U+3000) become ' ';
// - full-width digits, Latin letters, point, plus, minus and '#' (U+FF10..U+FF5A
//   range) their ASCII forms; the minus sign U+2212 '-';
// - degree marks ° º ˚ 度 become 'd'; minute marks ′ ’ ‘ ´ ＇ 分 '\''; second marks
//   ″ ” “ ＂ 秒 '"' (ASCII ' and " stay as they are).
// ASCII passes unchanged. nullopt for any other character and for bytes that are not
// UTF-8.
std::optional<std::string> notationAscii(std::string_view text);

inline bool isAsciiDigit(char ch) {
    return ch >= '0' && ch <= '9';
}
inline bool isAsciiLetter(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

} // namespace cheheng::detail
