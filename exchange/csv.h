#pragma once
// Comma-separated text as spreadsheets write it (RFC 4180: fields in double quotes
// where they hold a comma, a quote or a line break, a quote inside doubled), and
// the blank-separated text of instruments' point files. The text is UTF-8 (see
// text_encoding.h for bytes); lines end in CR LF, LF or CR, mixed as they come.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cheheng::exchange {

enum class Separator {
    Comma, // one comma between two fields; an empty line is one empty field
    Blanks // runs of spaces and tabs between fields, none before the first or after the last
};

struct CsvOptions {
    Separator separator = Separator::Comma;
    // Whether a quoted field may run over line ends (spreadsheets write line breaks
    // inside a cell so). Point files hold one point a line: there a line end ends
    // the record, and a quote left open marks it unterminated.
    bool lineBreaksInQuotes = true;
};

struct CsvRecord {
    int line = 0; // the line the record starts on, from 1
    std::vector<std::string> fields;
    // A quoted field that was not closed before the end of the text (or of its line,
    // where quotes may not hold line breaks); its field holds what followed the quote.
    bool unterminatedQuote = false;

    // Whether every field is empty or blanks only (an empty line, ",,,").
    bool blank() const;
};

// Reads records one after another.
//
// A field is quoted only where its first character is the quote (in Blanks, the
// first character after the blanks before it); text after a closing quote up to
// the separator is kept as it stands, as is a quote inside an unquoted field. The
// fields are not trimmed.
class CsvReader {
  public:
    explicit CsvReader(std::string_view text, CsvOptions options = {});
    // The next record, false at the end of the text. A line end at the very end
    // of the text makes no record of its own.
    bool next(CsvRecord& record);

  private:
    bool atLineEnd() const;
    void takeLineEnd();
    std::string quotedField(CsvRecord& record);

    std::string_view text_;
    CsvOptions options_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

std::vector<CsvRecord> readCsv(std::string_view text, CsvOptions options = {});

// One field as written: quoted where it holds what would otherwise split it (for
// Comma a comma, a quote, CR or LF; for Blanks a quote, CR, LF, any space or tab,
// and the empty field, written "").
std::string csvField(std::string_view field, Separator separator);

// One record as a line, ended by `lineEnd`. Blank-separated lines leave out empty
// fields at their end, which a reader could not tell from no field.
std::string csvLine(std::span<const std::string> fields, Separator separator,
                    std::string_view lineEnd = "\r\n");

} // namespace cheheng::exchange
