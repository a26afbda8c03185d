#pragma once
// The encodings of the text files a surveyor exchanges: UTF-8 (with or without the
// byte order mark Excel needs), UTF-16 with its byte order mark, and GBK (code page
// 936), in which spreadsheets on Chinese Windows save CSV and in which CASS and the
// instruments read their files.
//
// Inside the program all text is UTF-8. Reading turns a file's bytes into UTF-8
// text; writing turns UTF-8 text into the bytes of the chosen encoding.
//
// GBK here is code page 936 as Windows has it (0x80 is the euro sign); on POSIX it
// is glibc's iconv "GBK", on Windows MultiByteToWideChar / WideCharToMultiByte with
// code page 936.
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cheheng::exchange {

enum class Encoding {
    Utf8,    // no byte order mark
    Utf8Bom, // EF BB BF
    Utf16Le, // FF FE
    Utf16Be, // FE FF
    Gbk
};

// The encoding's name for messages ("UTF-8", "UTF-8（带 BOM）", "GBK", ...).
std::string encodingName(Encoding encoding);

// A file's bytes read as text.
struct DecodedText {
    std::string text; // UTF-8, the byte order mark left out
    Encoding encoding = Encoding::Utf8;
    // The lines (from 1, each of CR LF, LF and CR ending one) that held bytes the
    // encoding cannot read; each such byte sequence stands in `text` as U+FFFD.
    // Rising, each line once.
    std::vector<int> badLines;
    // Without a byte order mark, bytes beyond ASCII that read whole both as UTF-8 and
    // as GBK, the UTF-8 reading not plain Chinese ("石1" in GBK is also valid UTF-8,
    // "ʯ1"): read in the encoding asked for.
    bool ambiguous = false;
};

// Reads bytes by their byte order mark (UTF-8, UTF-16 LE or BE); without one as
// UTF-8 when they are strict UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF), else as GBK. Bytes that neither reads whole are read in the encoding
// that leaves fewer lines unreadable (UTF-8 on a tie), so that one damaged line
// does not turn a whole UTF-8 file into GBK mojibake. A NUL byte is kept as it is.
DecodedText decodeText(std::string_view bytes);
// The same, but bytes that read whole in both UTF-8 and GBK, where the UTF-8 reading
// is not plain Chinese (ideographs, full-width forms, Chinese punctuation, °), are
// read as `convention` (the format's own: GBK for CASS and controller files, UTF-8
// for CSV tables) and marked ambiguous.
DecodedText decodeText(std::string_view bytes, Encoding convention);
// The note for an ambiguous file: which encoding was taken and how to have the other.
std::string ambiguousEncodingNote(Encoding taken);

// Whether the bytes are strict UTF-8 (as above).
bool isStrictUtf8(std::string_view bytes);

// Text that cannot be written in the encoding asked for.
class EncodingError : public std::runtime_error {
  public:
    EncodingError(const std::string& message, std::string character)
        : std::runtime_error(message), character_(std::move(character)) {}
    // The character at fault as UTF-8; empty where the text is not UTF-8 at all.
    const std::string& character() const { return character_; }

  private:
    std::string character_;
};

// UTF-8 text as GBK bytes. Throws EncodingError naming the first character GBK
// cannot hold ("字符“𝄞”（U+1D11E）无法用 GBK 编码写出"), or saying that the text is
// not UTF-8.
std::string utf8ToGbk(std::string_view utf8);

// UTF-8 text in the encoding given, without a byte order mark (a file writes that
// once, at its start): as it is for Utf8 and Utf8Bom, through utf8ToGbk for Gbk,
// as UTF-16 code units in their byte order for Utf16Le and Utf16Be. Throws
// EncodingError as utf8ToGbk does, and for text that is not UTF-8.
std::string encodeText(std::string_view utf8, Encoding encoding);

// The byte order mark a file in the encoding starts with: empty for Utf8 and Gbk.
std::string_view byteOrderMark(Encoding encoding);

} // namespace cheheng::exchange
