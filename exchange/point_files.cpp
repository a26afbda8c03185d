/*
 * Reads and writes survey points as delimited text in three formats, the order of a line's fields
 * being given by a string of letters. Reading checks line lengths, decodes the bytes, splits them
 * into records and turns a record into a point or into a skipped entry with its reason; a
 * spreadsheet takes its columns from the header instead of the letters. Writing sends what must
 * stand at the head of the file first, then one checked and encoded line per point. A fault in one
 * line costs that line, while an unusable file is told in `failure`.
 */
#include "point_files.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

#include "core/number_text.h"
#include "core/station_text.h"
#include "text_file.h"
#include "text_fold.h"

namespace cheheng::exchange {
namespace {

// No surveyed point of a road comes near this (metres); beyond it a value is a
// mistake, not a point.
constexpr double kLargestCoordinate = 1e9;
// Follows the quoted value in a message. It states kLargestCoordinate in words, so the two must
// change together.
const char* const kTooLarge = "大得不合理（绝对值须小于 10 亿米）";

using detail::fold;
using detail::trimCell;

std::string inQuotes(std::string_view text) {
    return "“" + std::string(text) + "”";
}

// The fields of a point, by letter: P name, N x, E y, Z height, D code.
std::string_view orderLetters(PointOrder order) {
    switch (order) {
    case PointOrder::PNEZD:
        return "PNEZD";
    case PointOrder::PENZD:
        return "PENZD";
    case PointOrder::PNE:
        return "PNE";
    case PointOrder::PEN:
        return "PEN";
    }
    return "PNEZD";
}

// The letters of each format's line: CASS writes name, code, east, north, height.
std::string_view lineLetters(PointFormat format, PointOrder order) {
    // Only a controller file follows `order`; the other two formats have one fixed sequence and
    // ignore it.
    switch (format) {
    case PointFormat::CassDat:
        return "PDENZ";
    case PointFormat::SpreadsheetCsv:
        return "PDNEZ";
    case PointFormat::Controller:
        break;
    }
    return orderLetters(order);
}

std::string fieldName(char letter) {
    switch (letter) {
    case 'P':
        return "点名";
    case 'D':
        return "编码";
    case 'N':
        return "X";
    case 'E':
        return "Y";
    default:
        return "H";
    }
}

// The fuller wording for sentences; fieldName gives the short column heading, which also goes into
// the `column` of a skipped entry.
std::string fieldWhat(char letter) {
    switch (letter) {
    case 'N':
        return "X（北坐标）";
    case 'E':
        return "Y（东坐标）";
    case 'Z':
        return "高程";
    default:
        return fieldName(letter);
    }
}

std::string trimmedZeros(std::string text) {
    if (text.find('.') == std::string::npos) return text;
    // "12.500" becomes "12.5" and "12.000" becomes "12". The point ends the loop, and text without
    // one has returned above, so the zeros of "100" stay.
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

// ---- Reading -----------------------------------------------------------------------

// Where each field of a point stands in a record: P, N, E, Z, D (-1 where none).
struct Layout {
    int name = -1, x = -1, y = -1, h = -1, code = -1;
    std::size_t fields = 0; // how many fields a line may hold at most
};

// For the CASS letters "PDENZ" this gives name 0, code 1, y 2, x 3, h 4 and at most 5 fields. With
// "PNE" the height and code stay at -1, and no line may hold more than 3.
Layout layoutOf(std::string_view letters) {
    Layout l;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const int at = static_cast<int>(i);
        switch (letters[i]) {
        case 'P':
            l.name = at;
            break;
        case 'N':
            l.x = at;
            break;
        case 'E':
            l.y = at;
            break;
        case 'Z':
            l.h = at;
            break;
        default:
            l.code = at;
        }
    }
    l.fields = letters.size();
    return l;
}

// The spreadsheet CSV's columns by its header; nullopt with `why` when the header
// lacks a column or names one twice.
std::optional<Layout> layoutOfHeader(const std::vector<std::string>& header, std::string& why) {
    struct Known {
        char letter;
        std::array<std::string_view, 6> names;
    };
    // These are compared with the folded header cell, so a name must be entered in the form fold
    // produces or it never matches. A header cell found in no row is passed over, and its column
    // is not read.
    static const Known known[] = {
        {'P', {"点名", "点号", "名称", "name", "p", "点"}},
        {'D', {"编码", "代码", "code", "d", "描述", "属性"}},
        {'N', {"x", "n", "北坐标", "x坐标", "x(n)", "n(x)"}},
        {'E', {"y", "e", "东坐标", "y坐标", "y(e)", "e(y)"}},
        {'Z', {"h", "z", "高程", "高程h", "h(m)", "高程(m)"}},
    };
    Layout l;
    l.fields = header.size();
    // Returns a reference, so that the same lookup serves to test whether a column is taken, to
    // set it and to find what is missing.
    const auto slot = [&](char letter) -> int& {
        switch (letter) {
        case 'P':
            return l.name;
        case 'D':
            return l.code;
        case 'N':
            return l.x;
        case 'E':
            return l.y;
        default:
            return l.h;
        }
    };
    for (std::size_t c = 0; c < header.size(); ++c) {
        const std::string f = fold(header[c]);
        for (const Known& k : known) {
            if (std::find(k.names.begin(), k.names.end(), f) == k.names.end()) continue;
            int& at = slot(k.letter);
            // `at` still holds the earlier column here, which lets the message quote both
            // headings. A header with both "x" and "北坐标" ends this way at the second of them,
            // rather than one silently winning.
            if (at >= 0) {
                why = "表头中" + inQuotes(trimCell(header[at])) + "与" + inQuotes(trimCell(header[c])) +
                      "两列都是" + inQuotes(fieldWhat(k.letter)) + "，不能确定用哪一列";
                return std::nullopt;
            }
            at = static_cast<int>(c);
        }
    }
    std::string missing;
    // Only the name and the two coordinates are required; without a code or height column the
    // layout keeps -1 there, and the points get an empty code or no height.
    for (char letter : {'P', 'N', 'E'})
        if (slot(letter) < 0) missing += (missing.empty() ? "" : "、") + inQuotes(fieldName(letter));
    if (!missing.empty()) {
        why = "表头中缺少" + missing + "列（表头应为 点名,编码,X,Y,H）";
        return std::nullopt;
    }
    return l;
}

bool isWholeNumber(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

class PointReader {
  public:
    // Both arguments are kept as references and must outlive the reader.
    PointReader(PointFileReading& out, const std::string& file) : out_(out), file_(file) {}

    // The first 100 lines not read are told each, then one entry counts the rest,
    // so that a file of a million bad lines is neither told nor held a million times.
    void skip(int line, std::string column, std::string why) {
        constexpr std::size_t kMostTold = 100;
        if (++skippedCount_ <= kMostTold) {
            out_.skipped.push_back({file_, "", line, std::move(column), std::move(why)});
            return;
        }
        // The entry added at the 101st skipped line stays the last, and each later call rewrites
        // its text. With 250 bad lines the list holds 101 entries and the last one counts 150.
        // This holds only while nothing else appends to `skipped`.
        if (skippedCount_ == kMostTold + 1) out_.skipped.push_back({file_, "", 0, "", ""});
        out_.skipped.back().text = "此外还有 " + std::to_string(skippedCount_ - kMostTold) +
                                   " 行未读（只列出前 " + std::to_string(kMostTold) + " 行）";
    }

    // One record as a point, or a skipped line.
    // `expected` says what a line should hold, for the messages.
    void take(const CsvRecord& record, const Layout& l, const std::string& expected) {
        // A column the layout lacks and a cell past the end of a short record both read as empty,
        // so the code below treats them like a cell left blank.
        const auto field = [&](int at) -> std::string_view {
            if (at < 0 || static_cast<std::size_t>(at) >= record.fields.size()) return {};
            return trimCell(record.fields[at]);
        };
        // Empty cells at the end do not count: "A,1,2,," has five fields but three used ones, and
        // so passes for the order PNE.
        std::size_t used = record.fields.size();
        while (used > 0 && trimCell(record.fields[used - 1]).empty())
            --used;
        if (used > l.fields) {
            skip(record.line, "", "字段多于 " + std::to_string(l.fields) + " 个（" + expected + "）");
            return;
        }
        // The later of the two coordinate columns must be among the used fields. For PNEZD that is
        // index 2, so a line with two used fields is refused here and one with three goes on. The
        // name is checked separately, since a header may put its column anywhere.
        if (used <= static_cast<std::size_t>(std::max(l.x, l.y))) {
            skip(record.line, "", "字段不足：至少要有点名和 X、Y 坐标（" + expected + "）");
            return;
        }
        PointRecord p;
        p.line = record.line;
        p.name = std::string(field(l.name));
        p.code = std::string(field(l.code));
        if (p.name.empty()) {
            skip(record.line, "点名", "缺少点名");
            return;
        }
        // X is checked before Y and the first failure returns, so a line with two bad coordinates
        // still makes one skipped entry, naming X.
        for (auto [at, letter, value] : {std::tuple{l.x, 'N', &p.x}, std::tuple{l.y, 'E', &p.y}}) {
            const std::string_view text = field(at);
            const std::optional<double> v = parseNumber(text);
            if (!v) {
                skip(record.line, fieldName(letter),
                     text.empty() ? "缺少" + fieldWhat(letter)
                                  : fieldWhat(letter) + "不是数字" + inQuotes(text));
                return;
            }
            if (std::fabs(*v) >= kLargestCoordinate) {
                skip(record.line, fieldName(letter), fieldWhat(letter) + inQuotes(text) + kTooLarge);
                return;
            }
            *value = *v;
        }
        // An empty height is allowed and leaves p.h without a value; a height that is present but
        // unreadable costs the whole line.
        if (const std::string_view text = field(l.h); !text.empty()) {
            p.h = parseNumber(text);
            if (!p.h) {
                skip(record.line, "H", "高程不是数字" + inQuotes(text));
                return;
            }
            if (std::fabs(*p.h) >= kLargestCoordinate) {
                skip(record.line, "H", "高程" + inQuotes(text) + kTooLarge);
                return;
            }
        }
        out_.points.push_back(std::move(p));
    }

  private:
    PointFileReading& out_;
    const std::string& file_;
    std::size_t skippedCount_ = 0;
};

} // namespace

std::string_view orderName(PointOrder order) {
    return orderLetters(order);
}

PointFileOptions cassDatFile() {
    // The order and separator here have no effect on the file written, as lineLetters and
    // separatorOf fix both for CASS; the decimals do count.
    return {PointFormat::CassDat, PointOrder::PNEZD, Separator::Comma, Encoding::Gbk, 3};
}

PointFileOptions spreadsheetCsvFile() {
    return {PointFormat::SpreadsheetCsv, PointOrder::PNEZD, Separator::Comma, Encoding::Utf8Bom, 3};
}

PointFileOptions controllerFile(PointOrder order, Separator separator, Encoding encoding) {
    return {PointFormat::Controller, order, separator, encoding, 3};
}

// ---- Writing -------------------------------------------------------------------------

namespace {

// The separator in the options is honoured for a controller file only; the other formats are
// written with commas whatever it says.
Separator separatorOf(const PointFileOptions& o) {
    return o.format == PointFormat::Controller ? o.separator : Separator::Comma;
}

// As with the separator, an encoding set in the options of a CASS or spreadsheet file is
// overridden.
Encoding encodingOf(const PointFileOptions& o) {
    switch (o.format) {
    case PointFormat::CassDat:
        return Encoding::Gbk;
    case PointFormat::SpreadsheetCsv:
        return Encoding::Utf8Bom;
    case PointFormat::Controller:
        break;
    }
    return o.encoding;
}

} // namespace

PointWriter::PointWriter(std::ostream& out, const PointFileOptions& options) : out_(out), options_(options) {
    // Clamps the writer's own copy, the one write() formats with, so a request for 12 decimals
    // gives 9 and -1 gives 0. The byte order mark has to be the first output on the stream, before
    // the header row, so a writer belongs at the start of a file.
    options_.decimals = std::clamp(options_.decimals, 0, 9);
    out_ << byteOrderMark(encodingOf(options_));
    if (options_.format == PointFormat::SpreadsheetCsv) out_ << "点名,编码,X,Y,H\r\n";
}

void PointWriter::write(const PointRecord& point) {
    const std::string who = "点" + inQuotes(point.name);
    // The checks, the formatting and the encoding are all done before the stream is touched, so a
    // point that throws adds no part of a line and is not counted.
    for (const std::string* text : {&point.name, &point.code})
        if (text->find_first_of("\r\n") != std::string::npos)
            throw PointFileError(who + "：点名和编码中不能有换行");
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || (point.h && !std::isfinite(*point.h)))
        throw PointFileError(who + "：坐标或高程不是有限的数");

    const std::string_view letters = lineLetters(options_.format, options_.order);
    std::vector<std::string> fields;
    for (char letter : letters) {
        switch (letter) {
        case 'P':
            fields.push_back(point.name);
            break;
        case 'D':
            fields.push_back(point.code);
            break;
        case 'N':
            fields.push_back(formatFixed(point.x, options_.decimals));
            break;
        case 'E':
            fields.push_back(formatFixed(point.y, options_.decimals));
            break;
        // The letter left over is Z. A point without a height still gets its field, empty, so the
        // fields of a line keep their number and places.
        default:
            fields.push_back(point.h ? formatFixed(*point.h, options_.decimals) : "");
        }
    }
    std::string line;
    try {
        line = encodeText(csvLine(fields, separatorOf(options_), "\r\n"), encodingOf(options_));
    } catch (const EncodingError& e) {
        // Thrown again as the same type with the character kept, only with the point's name put
        // before the message.
        throw EncodingError(who + "：" + e.what(), e.character());
    }
    out_ << line;
    ++count_;
}

std::size_t writePointFile(const std::filesystem::path& path, const PointFileOptions& options,
                           const std::function<bool(PointRecord&)>& next) {
    std::size_t count = 0;
    writeFileReplacing(path, [&](std::ostream& out) {
        PointWriter writer(out, options);
        // One record is reused for all the calls, so `next` must also reset what a point lacks: a
        // height left from the point before would be written again.
        PointRecord point;
        while (next(point))
            writer.write(point);
        // Taken inside, as the writer lives only as long as this function object runs.
        count = writer.count();
    });
    return count;
}

// ---- Reading ---------------------------------------------------------------------------

PointFileReading readPoints(std::string_view bytes, PointFormat format, PointOrder order,
                            const std::string& file) {
    PointFileReading out;
    // Looked for in the raw bytes before anything is decoded; a result other than 0 is the line's
    // number, and it fails the file as a whole.
    if (const int line = overlongLine(bytes)) {
        out.failure = FileDiagnostic{file, "", line, "", overlongLineText() + "；文件未读"};
        return out;
    }
    // CASS and the instruments read and write GBK; a spreadsheet's CSV is UTF-8.
    DecodedText decoded =
        decodeText(bytes, format == PointFormat::SpreadsheetCsv ? Encoding::Utf8 : Encoding::Gbk);
    if (decoded.ambiguous) out.notes.push_back({file, "", 0, "", ambiguousEncodingNote(decoded.encoding)});
    out.encoding = decoded.encoding;
    // One comma anywhere in the text makes the whole file comma-separated; only a text without any
    // is split at blanks. The choice is also handed back to the caller.
    out.separator = decoded.text.find(',') != std::string::npos ? Separator::Comma : Separator::Blanks;

    PointReader reader(out, file);
    std::size_t bad = 0; // into decoded.badLines
    std::optional<Layout> layout;
    std::string expected;
    if (format == PointFormat::CassDat) expected = "应为 点名,编码,Y(东),X(北),H";
    if (format == PointFormat::Controller) expected = "应为 " + std::string(orderLetters(order)) + " 的次序";
    if (format != PointFormat::SpreadsheetCsv) layout = layoutOf(lineLetters(format, order));
    bool first = true;

    CsvReader csv(decoded.text, {out.separator, false});
    CsvRecord record;
    while (csv.next(record)) {
        // Steps through the list of bad lines alongside the records, never going back, so the
        // whole file needs one pass over it. This relies on both coming in ascending order of
        // line.
        while (bad < decoded.badLines.size() && decoded.badLines[bad] < record.line)
            ++bad;
        if (bad < decoded.badLines.size() && decoded.badLines[bad] == record.line) {
            reader.skip(record.line, "",
                        "此行有读不出的字节（文件按 " + encodingName(decoded.encoding) + " 读取）");
            first = false;
            continue;
        }
        // Passed over before `first` is touched, so blank lines above a header or a count line do
        // no harm.
        if (record.blank()) continue;
        if (record.unterminatedQuote) {
            reader.skip(record.line, "", "引号没有闭合");
            first = false;
            continue;
        }
        if (first) {
            first = false;
            // A CASS file may open with a line holding only a number, such as "128". It is noted
            // in countLine and not taken as a point; the number itself is neither kept nor
            // compared with the points read.
            if (format == PointFormat::CassDat && record.fields.size() == 1 &&
                isWholeNumber(trimCell(record.fields[0]))) {
                out.countLine = true;
                continue;
            }
            if (format == PointFormat::SpreadsheetCsv) {
                std::string why;
                layout = layoutOfHeader(record.fields, why);
                if (!layout) {
                    out.failure = FileDiagnostic{file, "", record.line, "", why};
                    out.points.clear();
                    out.skipped.clear();
                    return out;
                }
                // The largest size_t, so the test for too many fields in take() can never be met.
                layout->fields = static_cast<std::size_t>(-1); // cells beyond the header are left alone
                expected = "应与表头各列对应";
                continue;
            }
        }
        reader.take(record, *layout, expected);
    }
    // Still set when the text gave no records or only blank ones, so a file of empty lines counts
    // as empty too.
    if (first) out.failure = FileDiagnostic{file, "", 0, "", "文件是空的"};
    return out;
}

PointFileReading readPointFile(const std::filesystem::path& path, PointFormat format, PointOrder order) {
    const std::string file = pathText(path);
    std::string why;
    const std::optional<std::string> bytes = readFileBytes(path, why);
    if (!bytes) {
        PointFileReading out;
        out.failure = FileDiagnostic{file, "", 0, "", why};
        return out;
    }
    return withinMemory([&] { return readPoints(*bytes, format, order, file); },
                        [&] {
                            // Starts from a fresh reading, so the result holds the failure alone
                            // and none of the points gathered so far.
                            PointFileReading out;
                            out.failure = FileDiagnostic{file, "", 0, "", kOutOfMemory};
                            return out;
                        });
}

// ---- Names ----------------------------------------------------------------------------------

std::string stakePointName(route::StationValue station, double offset) {
    // An offset of -3.5 adds "-L3.5" and one of 3.5 adds "-R3.5"; a zone of 2 puts "#2" before
    // that, while zone 0 adds nothing.
    std::string name = trimmedZeros(formatStation(station.value, 3));
    if (station.zone > 0) name += "#" + std::to_string(station.zone);
    const std::string size = trimmedZeros(formatFixed(std::fabs(offset), 3));
    // Tests the rounded text, not the offset: 0.0004 comes out as "0" at three decimals, and the
    // point is named as one on the line itself.
    if (size != "0") name += (offset < 0 ? "-L" : "-R") + size;
    return name;
}

std::string keyPointCode(std::string_view name) {
    // Only an exact match in capitals gives a code; any other name gives an empty string.
    static constexpr std::string_view tags[] = {"ZH", "HY", "QZ", "YH", "HZ", "ZY", "YZ", "GQ", "BP", "EP"};
    return std::find(std::begin(tags), std::end(tags), name) != std::end(tags) ? std::string(name)
                                                                               : std::string();
}

} // namespace cheheng::exchange
