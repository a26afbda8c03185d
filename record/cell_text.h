#pragma once
// Text as the record workbook's cells hold it. Spreadsheet text is UTF-8 in XML;
// characters that XML cannot carry are written "_xHHHH_" (the hexadecimal UTF-16
// code), and an underscore that would otherwise start such an escape is written
// "_x005F_". Excel stores the CR of a CR LF so ("_x000D_").
#include <cstddef>
#include <string>
#include <string_view>

namespace cheheng {

// The most characters (UTF-16 code units, as the spreadsheet applications count
// them) that one cell keeps.
inline constexpr std::size_t kCellCharacterLimit = 32767;

// Replaces every "_xHHHH_" escape (hex digits in either case) by the character it
// stands for; a pair of surrogate escapes gives one character. An escape of a lone
// surrogate is left as it stands.
std::string decodeCellText(std::string_view stored);

// The form of `text` to put into a cell's XML: bytes that are not UTF-8 become
// U+FFFD, characters that XML 1.0 cannot carry become "_xHHHH_", and an underscore
// that starts "_xHHHH_" becomes "_x005F_". CR, LF and tab stay as they are (the
// XML writer escapes CR as "&#13;").
std::string encodeCellText(std::string_view text);

// `text` with every byte that is not part of well-formed UTF-8 replaced by U+FFFD.
std::string validUtf8(std::string_view text);

// `text` with every line break written CR LF: a CR LF stays, a lone CR, a lone LF,
// U+2028 and U+2029 each become CR LF.
std::string withCrLf(std::string_view text);

// The length of UTF-8 `text` in UTF-16 code units.
std::size_t utf16Length(std::string_view text);

// A log too long for one cell, split in two: `kept` is its newest part, at most
// `limit` UTF-16 code units, starting at the start of a line where one lies within
// reach (otherwise at a character boundary); `older` is everything before it.
// older + kept is the log.
struct LogSplit {
    std::string_view older;
    std::string_view kept;
};
LogSplit splitLog(std::string_view log, std::size_t limit = kCellCharacterLimit);

} // namespace cheheng
