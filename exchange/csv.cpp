/*
 * Splits text into records of fields parted by commas or blanks, and writes fields back in the
 * same form. The reader moves one position through the text: next reads one record per call and
 * leaves the position after its line end. csvField quotes what the reader would otherwise split or
 * drop.
 */
#include "csv.h"

#include <algorithm>

namespace cheheng::exchange {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

} // namespace

// A record without fields counts as blank too, because all_of is true for an empty range.
bool CsvRecord::blank() const {
    return std::all_of(fields.begin(), fields.end(), [](const std::string& f) {
        return std::all_of(f.begin(), f.end(), [](char c) { return isBlank(c); });
    });
}

CsvReader::CsvReader(std::string_view text, CsvOptions options) : text_(text), options_(options) {}

bool CsvReader::atLineEnd() const {
    return pos_ >= text_.size() || isLineEnd(text_[pos_]);
}

void CsvReader::takeLineEnd() {
    if (pos_ >= text_.size()) return;
    // CR LF is passed as one break and a lone CR or LF as one by itself, so the line count rises
    // once for each.
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
    ++line_;
}

// From the opening quote at pos_ to the closing one (or the end); pos_ then stands
// after the closing quote.
std::string CsvReader::quotedField(CsvRecord& record) {
    std::string field;
    ++pos_;
    while (true) {
        if (pos_ >= text_.size()) {
            record.unterminatedQuote = true;
            return field;
        }
        const char c = text_[pos_];
        if (c == '"') {
            // A doubled quote stands for one: "a""b" reads as a"b.
            if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
                field += '"';
                pos_ += 2;
                continue;
            }
            ++pos_;
            return field;
        }
        if (isLineEnd(c)) {
            // The position stays on the break, so next ends the record there and the following
            // line starts afresh.
            if (!options_.lineBreaksInQuotes) {
                record.unterminatedQuote = true;
                return field;
            }
            // The break goes into the field as written, and takeLineEnd keeps the line count right
            // for later records.
            const std::size_t before = pos_;
            takeLineEnd();
            field.append(text_.substr(before, pos_ - before));
            continue;
        }
        field += c;
        ++pos_;
    }
}

bool CsvReader::next(CsvRecord& record) {
    record.fields.clear();
    record.unterminatedQuote = false;
    // Taken before reading, so a record that spans lines carries the number of its first one.
    record.line = line_;
    if (pos_ >= text_.size()) return false;

    if (options_.separator == Separator::Comma) {
        while (true) {
            std::string field;
            if (pos_ < text_.size() && text_[pos_] == '"') field = quotedField(record);
            // Text after a closing quote joins the field: "ab"c gives abc. A quote further inside
            // is an ordinary character.
            while (!atLineEnd() && text_[pos_] != ',')
                field += text_[pos_++];
            record.fields.push_back(std::move(field));
            // A comma calls for another field, so "a," gives a and an empty one.
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            break;
        }
    } else {
        while (true) {
            while (pos_ < text_.size() && isBlank(text_[pos_]))
                ++pos_;
            if (atLineEnd()) break;
            std::string field;
            if (text_[pos_] == '"') field = quotedField(record);
            while (!atLineEnd() && !isBlank(text_[pos_]))
                field += text_[pos_++];
            record.fields.push_back(std::move(field));
        }
    }
    takeLineEnd();
    return true;
}

std::vector<CsvRecord> readCsv(std::string_view text, CsvOptions options) {
    std::vector<CsvRecord> records;
    CsvReader reader(text, options);
    CsvRecord record;
    while (reader.next(record))
        records.push_back(record);
    return records;
}

std::string csvField(std::string_view field, Separator separator) {
    bool quote = false;
    for (char c : field)
        if (c == '"' || isLineEnd(c) || (separator == Separator::Comma ? c == ',' : isBlank(c))) quote = true;
    // Unquoted, an empty field would vanish among the blanks when read.
    if (separator == Separator::Blanks && field.empty()) quote = true;
    if (!quote) return std::string(field);
    std::string out = "\"";
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string csvLine(std::span<const std::string> fields, Separator separator, std::string_view lineEnd) {
    std::size_t count = fields.size();
    // Trailing empty fields are dropped, while inner ones are written as quotes to keep their
    // place: a, empty, b, empty gives a "" b.
    if (separator == Separator::Blanks)
        while (count > 0 && fields[count - 1].empty())
            --count;
    std::string line;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) line += separator == Separator::Comma ? ',' : ' ';
        line += csvField(fields[i], separator);
    }
    line += lineEnd;
    return line;
}

} // namespace cheheng::exchange
