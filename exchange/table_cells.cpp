/*
 * Reads sheets of text cells into the route's tables and writes those tables back as rows of
 * cells. Each table has a Column enum and a list of ColumnSpec in the same order, so one enum
 * value picks both the column's description and the place where a sheet holds it. On reading,
 * SheetReader::readHeader comes first and fills the column map and the list of data rows that the
 * cell methods depend on. Those methods record a diagnostic and return nullopt on a fault, and the
 * table readers then put in a stand-by value and carry on, so one pass can tell several faults; a
 * table with any error is not handed out. Writing heads its rows from the same specs, so the
 * readers find the columns by name.
 */
#include "table_cells.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>
#include <string_view>

#include "core/angle_text.h"
#include "core/number_text.h"
#include "core/station_text.h"
#include "structure_table.h"
#include "text_fold.h"

namespace cheheng::exchange {
namespace {

using route::StationValue;

using detail::fold;
using detail::trimCell;

// A row with no cells at all counts as blank too.
bool isBlankRow(const CellRow& row) {
    for (const std::string& cell : row.cells)
        if (!trimCell(cell).empty()) return false;
    return true;
}

std::string inQuotes(std::string_view text) {
    return "“" + std::string(text) + "”";
}

// ---- Columns ---------------------------------------------------------------------

enum class Unit { None, Length, North, East, Percent, Angle, Ratio };

// The entries of a table's specs array must stand in the order of its Column enum, since
// SheetReader indexes both with the same number.
struct ColumnSpec {
    std::string_view name; // the header the writers use
    std::string_view what; // the value in words, for messages
    // knows() compares a header with this list alone, so `name` has to be repeated in it for a
    // written table to be found again.
    std::vector<std::string_view> names;
    Unit unit = Unit::None;
    // Speaks of the column, not its cells: a required column may still have blank cells, and each
    // reader says through `needed` which of them are faults. It also decides which row is taken
    // for the header.
    bool required = true;
};

// Whether a unit in brackets fits the column; `packed` is set for 度.分秒.
bool unitFits(Unit unit, const std::string& u, bool& packed) {
    packed = false;
    // A header without a unit fits every kind of column, even one of Unit::None, which refuses any
    // unit that is written.
    if (u.empty()) return true;
    switch (unit) {
    case Unit::None:
        return false;
    case Unit::Length:
        return u == "m" || u == "米";
    case Unit::North:
        return u == "m" || u == "米" || u == "n" || u == "北";
    case Unit::East:
        return u == "m" || u == "米" || u == "e" || u == "东";
    case Unit::Percent:
        return u == "%";
    case Unit::Angle:
        // The unit here changes how the cells are read, not just whether they fit: angle() sends a
        // packed column's cells to parsePackedDms instead of parseAngle.
        if (u == "度.分秒" || u == "d.mmss" || u == "ddd.mmss") {
            packed = true;
            return true;
        }
        return u == "°" || u == "度" || u == "deg" || u == "度分秒" || u == "°′″";
    case Unit::Ratio:
        return u == "1:m" || u == "m";
    }
    return false;
}

// A header split into its name and the unit in brackets at its end, both folded.
struct HeaderName {
    std::string base;
    std::string unit;
    bool hasUnit = false;
};

// For "半径(m)" the base is 半径 and the unit m: the text is 9 bytes long with the bracket at 6, so
// the unit is the 9 - 6 - 2 = 1 byte after it.
HeaderName splitHeader(std::string_view text) {
    HeaderName h;
    h.base = fold(text);
    for (auto [open, close] : {std::pair{'(', ')'}, std::pair{'[', ']'}}) {
        if (h.base.size() < 2 || h.base.back() != close) continue;
        // Searching from the end takes only the last pair of brackets, so a name such as "长(总)(m)"
        // keeps its own "(总)".
        const std::size_t at = h.base.rfind(open);
        // A header that is nothing but a bracketed text keeps it as its name; cutting it would
        // leave an empty base.
        if (at == std::string::npos || at == 0) continue;
        h.unit = h.base.substr(at + 1, h.base.size() - at - 2);
        h.base.resize(at);
        h.hasUnit = true;
        // Stops after one unit, so a second pair of the other kind stays in the base.
        break;
    }
    return h;
}

// ---- Reading a sheet ---------------------------------------------------------------

class SheetReader {
  public:
    // Holds references to the sheet, the specs and both diagnostic lists, so all of them must
    // outlive the reader. The lists are usually members of the caller's Read, which may therefore
    // be moved from only once the reader has done its work.
    SheetReader(const CellSheet& sheet, std::span<const ColumnSpec> specs,
                std::vector<FileDiagnostic>& errors, std::vector<FileDiagnostic>& warnings)
        : sheet_(sheet), specs_(specs), errors_(errors), warnings_(warnings), column_(specs.size(), -1),
          packed_(specs.size(), false) {}

    // Finds the header and every column; false (with errors) when the table cannot
    // be read at all.
    bool readHeader() {
        std::size_t r = 0;
        while (r < sheet_.rows.size() && isBlankRow(sheet_.rows[r]))
            ++r;
        if (r == sheet_.rows.size()) {
            // Succeeds without a header: foundHeader() stays false, every column stays at -1 and
            // rows() is empty. headerText_ is empty as well, so headerText() must not be called in
            // this state.
            if (sheet_.optional) return true; // a table left empty
            fileError(sheet_.sheet.empty() ? "文件是空的，没有表头" : "工作表是空的，没有表头");
            return false;
        }
        // A design table's title ("直线、曲线及转角表") and notes may stand above its
        // header: the header is the first of the first rows that names every column
        // the table needs; where none does, the first row, whose faults are then told.
        std::size_t looked = 0;
        // Blank rows between the title lines do not use up the search; only rows with some text
        // count towards kHeaderSearchRows.
        for (std::size_t k = r; k < sheet_.rows.size() && looked < kHeaderSearchRows; ++k) {
            if (isBlankRow(sheet_.rows[k])) continue;
            ++looked;
            if (!namesEveryNeededColumn(sheet_.rows[k])) continue;
            // The warning is for rows passed over that hold text; leading blank rows were already
            // skipped and raise none.
            if (k != r)
                warnings_.push_back(
                    {sheet_.file, sheet_.sheet, sheet_.rows[k].line, "",
                     "表头在第" + std::to_string(sheet_.rows[k].line) + "行，其上的行（表名、说明）未读"});
            r = k;
            break;
        }
        const CellRow& header = sheet_.rows[r];
        headerFound_ = true;
        headerLine_ = header.line;
        // Remembered so that the result tells of faults in the columns only, whatever the list
        // held before.
        const std::size_t before = errors_.size();
        for (std::size_t i = 0; i < header.cells.size(); ++i) {
            // A row comes in two forms. With `columns` empty, a cell's position is its column;
            // otherwise columns[i] is the column of cells[i], and gaps between cells are left out.
            const int c = header.columns.empty() ? static_cast<int>(i) : header.columns[i];
            const std::string_view text = trimCell(header.cells[i]);
            if (text.empty()) continue;
            const HeaderName h = splitHeader(text);
            for (std::size_t s = 0; s < specs_.size(); ++s) {
                // A header that matches no spec falls through the loop without a word, so a table
                // may carry further columns of its own.
                if (!knows(specs_[s], h.base)) continue;
                bool packed = false;
                if (!unitFits(specs_[s].unit, h.unit, packed)) {
                    errors_.push_back({sheet_.file, sheet_.sheet, headerLine_, std::string(text),
                                       "列名" + inQuotes(text) + "中的单位不能识别"});
                    // Leaves the loop without setting column_, so the cells of a column with an
                    // unknown unit are never interpreted.
                    break;
                }
                // The first of two columns for the same value keeps its place, but the error
                // refuses the table, so no choice between them takes effect.
                if (column_[s] >= 0) {
                    errors_.push_back({sheet_.file, sheet_.sheet, headerLine_, "",
                                       inQuotes(headerText_[s]) + "与" + inQuotes(text) + "两列都是" +
                                           inQuotes(specs_[s].what) + "，不能确定用哪一列"});
                    break;
                }
                column_[s] = c;
                // The list starts empty and gets its full length at the first match; later calls
                // change nothing.
                headerText_.resize(specs_.size());
                headerText_[s] = std::string(text);
                packed_[s] = packed;
                break;
            }
        }
        // Repeated for a header in which no column matched, because error() indexes this list by
        // column.
        headerText_.resize(specs_.size());
        for (std::size_t s = 0; s < specs_.size(); ++s)
            if (specs_[s].required && column_[s] < 0) missingColumn(static_cast<int>(s));
        // Pointers into the sheet's own rows, not copies; line numbers for later diagnostics come
        // from there.
        for (std::size_t k = r + 1; k < sheet_.rows.size(); ++k)
            if (!isBlankRow(sheet_.rows[k])) rows_.push_back(&sheet_.rows[k]);
        // Taken before refuseExtraFields runs: a row with too many fields does not make the
        // columns unreadable, so readTable goes on to read the rows and tell their faults as well.
        // The table is refused all the same.
        const bool columnsRead = errors_.size() == before;
        // An empty sheet name marks a text table, the only kind checked for surplus fields.
        if (sheet_.sheet.empty()) refuseExtraFields(header);
        return columnsRead;
    }

    // A row of a text table with a field past the header's last column: the likely
    // cause is a decimal comma ("300,5" read as 300 and 5), so the row is refused
    // rather than read short of a field. (A workbook's cells cannot split so, and
    // notes beside its table are left alone.)
    void refuseExtraFields(const CellRow& header) {
        // Counts up to the last header cell with text, so trailing separators in the header do not
        // widen the table, while a blank header between two named ones is still counted.
        std::size_t width = 0;
        for (std::size_t i = 0; i < header.cells.size(); ++i)
            if (!trimCell(header.cells[i]).empty()) width = i + 1;
        for (const CellRow* row : rows_) {
            if (!row->columns.empty()) continue;
            // With the header 桩号,高程,R the width is 3. The row "100,300,5,2000" has text at index
            // 3, so first is 3 and last is 4, and the message speaks of 4 fields against 3 columns
            // and quotes 2000.
            std::size_t last = 0, first = 0;
            for (std::size_t i = width; i < row->cells.size(); ++i)
                if (!trimCell(row->cells[i]).empty()) {
                    // `last` is at least 1 once a surplus field has been seen, so zero means that
                    // this is the first one.
                    if (!last) first = i;
                    last = i + 1;
                }
            if (!last) continue;
            error(*row, -1,
                  "此行有 " + std::to_string(last) + " 个字段，多于表头的 " + std::to_string(width) +
                      " 列（多出" + inQuotes(trimCell(row->cells[first])) +
                      "）：数中若用了逗号作小数点（如“300,5”），请改用小数点，或给这个数加上引号");
        }
    }

    // False (with an error) for a table of a header alone, unless it may be empty.
    bool hasRows() {
        // Depends on rows_, so it has a meaning only after readHeader.
        if (!rows_.empty() || sheet_.optional) return true;
        errors_.push_back({sheet_.file, sheet_.sheet, 0, "", "表中只有表头，没有数据行"});
        return false;
    }

    const std::vector<const CellRow*>& rows() const { return rows_; }
    bool has(int s) const { return column_[s] >= 0; }
    bool packed(int s) const { return packed_[s]; }
    int headerLine() const { return headerLine_; }
    bool foundHeader() const { return headerFound_; }
    const std::string& headerText(int s) const { return headerText_[s]; }
    std::size_t errorCount() const { return errors_.size(); }

    // Goes straight to the list and not through told(), so a missing column is named even in a
    // table with a great many faulty rows. jdTableFromCells also calls it, for columns whose need
    // depends on other columns.
    void missingColumn(int s) {
        errors_.push_back({sheet_.file, sheet_.sheet, headerLine_, "",
                           "缺少" + inQuotes(specs_[s].name) + "列（" + std::string(specs_[s].what) + "）"});
    }

    // The view points into the sheet's strings and is trimmed. An absent column, a row that ends
    // too early, a gap in a sparse row and a blank cell all give the same empty view; callers that
    // must tell an absent column apart ask has().
    std::string_view cell(const CellRow& row, int s) const {
        const int c = column_[s];
        if (c < 0) return {};
        if (row.columns.empty())
            return static_cast<std::size_t>(c) < row.cells.size() ? trimCell(row.cells[c])
                                                                  : std::string_view();
        // The binary search relies on row.columns being in ascending order.
        const auto at = std::lower_bound(row.columns.begin(), row.columns.end(), c);
        if (at == row.columns.end() || *at != c) return {};
        return trimCell(row.cells[static_cast<std::size_t>(at - row.columns.begin())]);
    }

    // `s` is the column at fault, or -1 for a fault of the row as a whole, which is told without a
    // column. A real column needs headerText_ at full length, hence a header found.
    void error(const CellRow& row, int s, std::string text) {
        told(errors_, errorsTold_,
             {sheet_.file, sheet_.sheet, row.line, s >= 0 ? headerText_[s] : "", std::move(text)}, "处错误");
    }
    // Takes a line rather than a row, so that it can also speak of the header line.
    void warning(int line, std::string text) {
        told(warnings_, warningsTold_, {sheet_.file, sheet_.sheet, line, "", std::move(text)}, "条警告");
    }
    void fileError(std::string text) {
        errors_.push_back({sheet_.file, sheet_.sheet, 0, "", std::move(text)});
    }
    void headerError(std::string text) {
        errors_.push_back({sheet_.file, sheet_.sheet, headerLine_, "", std::move(text)});
    }

    std::string what(int s) const { return std::string(specs_[s].what); }

    // Each column found: its first name (the one the road model's diagnostics use)
    // and its header as written.
    ColumnHeaders headers() const {
        ColumnHeaders out;
        for (std::size_t s = 0; s < specs_.size(); ++s)
            if (column_[s] >= 0) out.emplace_back(specs_[s].name, headerText_[s]);
        return out;
    }

    // A blank cell of a needed value is an error; of another, nullopt.
    bool blank(const CellRow& row, int s, bool needed) {
        // Returns true for a blank cell whether or not it is a fault, so the callers leave with
        // nullopt either way, and a needed cell that is blank gets this one error only.
        if (!cell(row, s).empty()) return false;
        // The top bit of the first byte tells a UTF-8 Chinese name from a Latin one, and only the
        // latter is set off by a space: "缺少桩号" but "缺少 X 坐标".
        if (needed) error(row, s, (specs_[s].what[0] & 0x80 ? "缺少" : "缺少 ") + what(s));
        return true;
    }

    std::optional<double> number(const CellRow& row, int s, bool needed) {
        if (blank(row, s, needed)) return std::nullopt;
        const std::string_view text = cell(row, s);
        const std::optional<double> v = parseNumber(text);
        if (!v) error(row, s, what(s) + "不是数字" + inQuotes(text));
        // An unreadable number has had its error already; within() lets nullopt through without
        // adding another.
        return within(row, s, text, v);
    }

    std::optional<StationValue> station(const CellRow& row, int s, bool needed) {
        if (blank(row, s, needed)) return std::nullopt;
        const std::string_view text = cell(row, s);
        const StationParse p = parseStation(text);
        if (!p.station) {
            error(row, s, what(s) + inQuotes(text) + "不能识别（" + p.error + "）");
            return std::nullopt;
        }
        // Only the metres are held to the limit; the zone is passed on as parsed.
        if (!within(row, s, text, p.station->value)) return std::nullopt;
        return *p.station;
    }

    std::optional<double> angle(const CellRow& row, int s, bool needed) {
        if (blank(row, s, needed)) return std::nullopt;
        const std::string_view text = cell(row, s);
        // The header's unit decides here, so all cells of a column are read in one notation.
        const AngleParse p = packed(s) ? parsePackedDms(text) : parseAngle(text);
        if (!p.degrees) error(row, s, what(s) + inQuotes(text) + "不能识别（" + p.error + "）");
        return within(row, s, text, p.degrees);
    }

    // A value of a road: no coordinate, length, station, elevation (or angle) comes
    // near 10⁹ (within it a double keeps a micrometre), and the work on a route is
    // bounded by its values; beyond it, an error and nothing.
    std::optional<double> within(const CellRow& row, int s, std::string_view text, std::optional<double> v) {
        // Written as "smaller than the limit, else refused", so that an infinity or a NaN fails
        // the comparison and is refused too. The limit itself is already too large.
        if (!v || std::fabs(*v) < kLargestValue) return v;
        error(row, s, what(s) + inQuotes(text) + "大得不合理（绝对值须小于 10 亿）");
        return std::nullopt;
    }
    static constexpr double kLargestValue = 1e9;

  private:
    // The rows' diagnostics of a table: the first kMostTold, then one that counts
    // the rest (a table of a million faulty rows is not told a million times, nor
    // held).
    static constexpr std::size_t kMostTold = 100;
    // One tally for each list; it must always be used with the same list, because `summary` is a
    // position in it.
    struct Told {
        std::size_t count = 0;
        // An index and not a pointer, because the list can grow and move its elements after the
        // summary is added.
        std::size_t summary = 0; // where the count of the rest is, once there is one
    };
    // The 101st diagnostic adds a single summary entry, and each later one only rewrites its text.
    // With 250 faulty cells the list gets the first 100 and one entry that speaks of the other
    // 150.
    void told(std::vector<FileDiagnostic>& to, Told& told, FileDiagnostic d, const char* kind) {
        if (++told.count <= kMostTold) {
            to.push_back(std::move(d));
            return;
        }
        if (told.count == kMostTold + 1) {
            told.summary = to.size();
            // Added empty and filled just below, so the same statement serves the first surplus
            // diagnostic and those after it.
            to.push_back({sheet_.file, sheet_.sheet, 0, "", ""});
        }
        to[told.summary].text = "此外还有 " + std::to_string(told.count - kMostTold) + " " + kind +
                                "未列出（只列出前 " + std::to_string(kMostTold) + " 个）";
    }
    // Counted apart, so a flood of warnings does not hide errors.
    Told errorsTold_, warningsTold_;

    // How many rows that are not blank the header may stand below the first.
    static constexpr std::size_t kHeaderSearchRows = 10;

    // A column's header by one of its names, or by a Chinese name followed by the
    // column's own Latin name ("半径R", "北坐标X", "第一缓和曲线长Ls1").
    bool knows(const ColumnSpec& spec, const std::string& base) const {
        // Both sides are folded before they are compared, so differences that fold() evens out,
        // such as "LS1" for "Ls1", do not matter.
        const std::string own = fold(spec.name);
        // The combined form is allowed only where the column's own name is pure ASCII: "半径R" is
        // found through the name 半径 and the own name R, while a column named 桩号 has to match one
        // of its names whole.
        const bool latin = std::all_of(spec.name.begin(), spec.name.end(),
                                       [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
        for (std::string_view n : spec.names) {
            const std::string name = fold(n);
            if (name == base) return true;
            // The length test makes the two parts fill the header exactly; with the prefix and
            // suffix tests alone, any text between them would pass. The test against `own` keeps
            // "RR" from counting as R.
            if (latin && name != own && base.size() == name.size() + own.size() && base.starts_with(name) &&
                base.ends_with(own))
                return true;
        }
        return false;
    }

    // Looks at names only, not at units or doubled columns, so a header with such a fault is still
    // chosen and readHeader can then tell that fault instead of reporting missing columns in a
    // title row.
    bool namesEveryNeededColumn(const CellRow& row) const {
        std::vector<bool> found(specs_.size(), false);
        for (const std::string& cell : row.cells) {
            const std::string_view text = trimCell(cell);
            if (text.empty()) continue;
            const HeaderName h = splitHeader(text);
            // Tries every spec without stopping at the first match, since the question is only
            // whether each required column is named somewhere in the row.
            for (std::size_t s = 0; s < specs_.size(); ++s)
                if (knows(specs_[s], h.base)) found[s] = true;
        }
        for (std::size_t s = 0; s < specs_.size(); ++s)
            if (specs_[s].required && !found[s]) return false;
        return true;
    }

    const CellSheet& sheet_;
    std::span<const ColumnSpec> specs_;
    std::vector<FileDiagnostic>& errors_;
    std::vector<FileDiagnostic>& warnings_;
    // For each spec, the column in the sheet, or -1 where none was found. In a sparse row this is
    // not an index into its cells; cell() does the translation.
    std::vector<int> column_;
    std::vector<bool> packed_;
    // The headers as written, so that diagnostics name a column the way the user's own table does.
    std::vector<std::string> headerText_;
    // The data rows: those below the header that are not blank, in the sheet's order. "First row"
    // and "last row" in the table readers mean positions in this list.
    std::vector<const CellRow*> rows_;
    int headerLine_ = 0;
    bool headerFound_ = false;
};

// Errors alone decide; warnings travel along with a table that is taken. It is because of this
// that the readers may fill unreadable cells with zeros or defaults.
template <class T> Read<T> refusedOrTaken(Read<T> read, T table) {
    if (read.errors.empty()) read.value = std::move(table);
    return read;
}

// A table of a header and rows: nothing but the header's errors where it cannot be
// read or has no rows under it, else the table `rows` reads from it (a row at a
// time, telling what is wrong), refused where any of it is in error.
template <class T, class Rows>
Read<T> readTable(const CellSheet& sheet, std::span<const ColumnSpec> specs, Rows&& rows) {
    Read<T> read;
    SheetReader r(sheet, specs, read.errors, read.warnings);
    // The order matters: hasRows() judges the rows that readHeader() collected, and is not asked
    // when the header already failed.
    if (!r.readHeader() || !r.hasRows()) return read;
    read.headers = r.headers();
    T table;
    rows(r, table);
    // The reader still refers to the lists inside `read`, so moving it has to wait until rows(r,
    // table) has finished.
    return refusedOrTaken(std::move(read), std::move(table));
}

// ---- Cells of particular kinds ----------------------------------------------------

constexpr double kStraightFrom = 99999999; // radii from here up stand for a straight end

// A radius cell of an element: +infinity for a straight end, else a magnitude and
// the sign it was written with.
struct RadiusCell {
    double radius = route::kStraightRadius;
    // Kept apart from the magnitude so that elementTableFromCells can take the turn from it or,
    // with a 转向 column, refuse a negative radius.
    int sign = 0; // -1 written negative, 1 positive, 0 a straight end
};

// nullopt means an unreadable cell; a straight end is a value of its own, given by a blank cell, a
// word for infinity, 0, or a number from kStraightFrom up. "-300" gives the radius 300 with the
// sign -1.
std::optional<RadiusCell> radiusCell(SheetReader& r, const CellRow& row, int s) {
    const std::string_view text = r.cell(row, s);
    if (text.empty()) return RadiusCell{};
    const std::string f = fold(text);
    if (f == "∞" || f == "+∞" || f == "inf" || f == "+inf" || f == "infinity" || f == "无穷" || f == "无穷大")
        return RadiusCell{};
    const std::optional<double> v = parseNumber(text);
    if (!v) {
        r.error(row, s, r.what(s) + "不是数字" + inQuotes(text));
        return std::nullopt;
    }
    // Takes very large numbers of either sign as straight, which is why no call to within()
    // follows.
    if (*v == 0 || std::fabs(*v) >= kStraightFrom) return RadiusCell{};
    return RadiusCell{std::fabs(*v), *v < 0 ? -1 : 1};
}

// 转向: -1 left, 1 right, 0 none written.
std::optional<int> turnCell(SheetReader& r, const CellRow& row, int s) {
    // A blank cell gives 0, not nullopt, so that the caller can accept it on a straight element
    // and refuse it on a curve.
    const std::string_view text = r.cell(row, s);
    if (text.empty()) return 0;
    const std::string f = fold(text);
    if (f == "左" || f == "左偏" || f == "左转" || f == "l" || f == "left") return -1;
    if (f == "右" || f == "右偏" || f == "右转" || f == "r" || f == "right") return 1;
    const std::optional<double> v = parseNumber(text);
    // Only the three whole values pass; 0.5 or 2 is an error and is not rounded to a direction.
    if (v && (*v == -1 || *v == 0 || *v == 1)) return static_cast<int>(*v);
    r.error(row, s, "转向应为 左/右 或 -1/1，不能识别" + inQuotes(text));
    return std::nullopt;
}

// The result stays in percent: "2%" and "2" both give 2, not 0.02. A blank cell is an error here,
// so a column that may be blank goes through optionalCrossfall.
std::optional<double> crossfallCell(SheetReader& r, const CellRow& row, int s) {
    if (r.blank(row, s, true)) return std::nullopt;
    std::string_view text = r.cell(row, s);
    std::string_view number = text;
    // The full-width sign is several bytes long in UTF-8, so its own length is removed, not one
    // character.
    if (number.ends_with("%"))
        number.remove_suffix(1);
    else if (number.ends_with("％"))
        number.remove_suffix(std::string_view("％").size());
    const std::optional<double> v = parseNumber(number);
    if (!v) r.error(row, s, r.what(s) + "不是数字" + inQuotes(text));
    return r.within(row, s, text, v);
}

// A side slope 1:m as m; "1:1.5", "1：1.5" and "1.5" are all 1.5.
std::optional<double> slopeCell(SheetReader& r, const CellRow& row, int s) {
    const std::string_view text = r.cell(row, s);
    // Blank is no fault for a slope: the optional stays empty and is stored so in the table.
    if (text.empty()) return std::nullopt;
    const std::string f = fold(text);
    const std::size_t colon = f.find(':');
    std::optional<double> v;
    if (colon == std::string::npos) {
        v = parseNumber(f);
    } else {
        // Both sides of the colon are read, so "2:3" gives 3 / 2 = 1.5, just as "1:1.5" does.
        const std::optional<double> rise = parseNumber(std::string_view(f).substr(0, colon));
        const std::optional<double> run = parseNumber(std::string_view(f).substr(colon + 1));
        // A first part of zero or less leaves v empty, which ends in the error below and avoids a
        // division by zero.
        if (rise && run && *rise > 0) v = *run / *rise;
        // A tiny first part can push the quotient to infinity; that is told as an unreadable
        // slope.
        if (v && !std::isfinite(*v)) v.reset();
    }
    if (!v) r.error(row, s, r.what(s) + "应为 1:m 或 m，不能识别" + inQuotes(text));
    return r.within(row, s, text, v);
}

// A blank cell, and so also a table without this column, means a parabola.
std::optional<route::VerticalCurveKind> curveKindCell(SheetReader& r, const CellRow& row, int s) {
    const std::string_view text = r.cell(row, s);
    const std::string f = fold(text);
    if (f.empty() || f == "抛物线" || f == "二次抛物线" || f == "parabola")
        return route::VerticalCurveKind::Parabola;
    if (f == "圆" || f == "圆曲线" || f == "圆弧" || f == "circle") return route::VerticalCurveKind::Circle;
    r.error(row, s, "竖曲线类型应为 抛物线 或 圆，不能识别" + inQuotes(text));
    return std::nullopt;
}

// ---- Writing cells -----------------------------------------------------------------

// A number, never -0 (which would read back as 0 from a text that has no sign).
TableCell number(double v) {
    // The comparison is true for -0 as well, so both zeros leave as plain 0.
    return TableCell{v == 0 ? 0.0 : v};
}

// A station as a number of metres; with its zone, the text of metres, "#" and the
// zone (a number cannot hold the zone).
TableCell stationCell(StationValue s) {
    // A zone of zero or less means that none is written, and the cell stays a number.
    if (s.zone <= 0) return number(s.value);
    // For 1040 m in zone 2 the cell is the text "1040#2". The metres go through cellText, so they
    // keep their full precision.
    return TableCell{cellText(number(s.value)) + "#" + std::to_string(s.zone)};
}

TableCell optionalCell(const std::optional<double>& v) {
    // An empty optional becomes a blank cell, which the readers take back as a value not given.
    return v ? number(*v) : TableCell{};
}

TableCell radiusCell(double radius) {
    // "∞" is one of the words that the reading radiusCell takes for a straight end, so an infinite
    // radius survives the round trip.
    return std::isfinite(radius) ? number(radius) : TableCell{std::string("∞")};
}

// `count` may be smaller than the list, which lets jdTableRows leave out the last column.
template <class Specs> TableRow headerOf(const Specs& specs, std::size_t count) {
    TableRow header;
    for (std::size_t i = 0; i < count; ++i)
        header.emplace_back(std::string(specs[i].name));
    return header;
}

// ---- The tables' columns -------------------------------------------------------------

namespace jd {
// Ls has to stay last before Count: jdTableRows uses it as the number of columns to write, so the
// written table has Ls1 and Ls2 but not Ls.
enum Column { Name, X, Y, Station, R, Ls1, Ls2, Ls, Count };
// None of the three transition columns is marked as required, because either Ls or the pair Ls1
// and Ls2 will do; jdTableFromCells checks that choice itself.
const ColumnSpec specs[Count] = {
    {"交点号", "交点号", {"交点号", "交点", "交点名", "交点编号", "JD", "JD号"}, Unit::None},
    {"X", "X 坐标", {"X", "X坐标", "北坐标"}, Unit::North},
    {"Y", "Y 坐标", {"Y", "Y坐标", "东坐标"}, Unit::East},
    {"桩号", "桩号", {"桩号", "交点桩号", "里程"}, Unit::Length},
    {"R", "半径", {"R", "半径", "圆曲线半径"}, Unit::Length},
    {"Ls1",
     "第一缓和曲线长",
     {"Ls1", "第一缓和曲线长", "第一缓和曲线长度", "前缓和曲线长"},
     Unit::Length,
     false},
    {"Ls2",
     "第二缓和曲线长",
     {"Ls2", "第二缓和曲线长", "第二缓和曲线长度", "后缓和曲线长"},
     Unit::Length,
     false},
    {"Ls", "缓和曲线长", {"Ls", "缓和曲线长", "缓和曲线长度"}, Unit::Length, false},
};
} // namespace jd

namespace el {
enum Column { Station, X, Y, Azimuth, Length, StartR, EndR, Turn, Count };
// The columns for station, start point and azimuth must be there, but below the first row their
// cells may be blank. Without 转向 the direction comes from the signs of the radii.
const ColumnSpec specs[Count] = {
    {"起点桩号", "起点桩号", {"起点桩号", "桩号", "起始桩号", "起点里程"}, Unit::Length},
    {"X", "起点 X 坐标", {"X", "起点X", "X坐标", "北坐标"}, Unit::North},
    {"Y", "起点 Y 坐标", {"Y", "起点Y", "Y坐标", "东坐标"}, Unit::East},
    {"方位角", "起点方位角", {"方位角", "起点方位角", "起始方位角"}, Unit::Angle},
    {"长度", "长度", {"长度", "线元长度", "线元长"}, Unit::Length},
    {"起点半径", "起点半径", {"起点半径", "起始半径"}, Unit::Length},
    {"终点半径", "终点半径", {"终点半径", "结束半径", "终止半径"}, Unit::Length},
    {"转向", "转向", {"转向", "偏向"}, Unit::None, false},
};
} // namespace el

namespace pf {
enum Column { Station, Elevation, R, Kind, Count };
// The R column is required although its cells may be blank; a blank one is read as radius 0.
const ColumnSpec specs[Count] = {
    {"桩号", "桩号", {"桩号", "变坡点桩号", "里程"}, Unit::Length},
    {"高程", "高程", {"高程", "变坡点高程", "设计高程"}, Unit::Length},
    {"R", "竖曲线半径", {"R", "半径", "竖曲线半径"}, Unit::Length},
    {"竖曲线类型", "竖曲线类型", {"竖曲线类型", "曲线类型"}, Unit::None, false},
};
} // namespace pf

namespace xs {
// The order is also the order in which sectionTableRows lists its cells; a column added here has
// to be added there at the same place.
enum Column {
    Station,
    LeftWidth,
    LeftFall,
    RightWidth,
    RightFall,
    LeftFill,
    LeftCut,
    RightFill,
    RightCut,
    Count
};
// The four slopes may be missing, as columns or as single cells; widths and crossfalls are needed
// on each row.
const ColumnSpec specs[Count] = {
    {"桩号", "桩号", {"桩号", "里程"}, Unit::Length},
    {"左宽", "左宽", {"左宽", "左幅宽", "左宽度"}, Unit::Length},
    {"左横坡", "左横坡", {"左横坡", "左横坡度"}, Unit::Percent},
    {"右宽", "右宽", {"右宽", "右幅宽", "右宽度"}, Unit::Length},
    {"右横坡", "右横坡", {"右横坡", "右横坡度"}, Unit::Percent},
    {"左填方坡率", "左填方坡率", {"左填方坡率", "左填坡率"}, Unit::Ratio, false},
    {"左挖方坡率", "左挖方坡率", {"左挖方坡率", "左挖坡率"}, Unit::Ratio, false},
    {"右填方坡率", "右填方坡率", {"右填方坡率", "右填坡率"}, Unit::Ratio, false},
    {"右挖方坡率", "右挖方坡率", {"右挖方坡率", "右挖坡率"}, Unit::Ratio, false},
};
} // namespace xs

namespace eq {
enum Column { Back, Ahead, Count };
const ColumnSpec specs[Count] = {
    {"断前桩号", "断前桩号", {"断前桩号", "断前", "断链前桩号"}, Unit::Length},
    {"断后桩号", "断后桩号", {"断后桩号", "断后", "断链后桩号"}, Unit::Length},
};
} // namespace eq

} // namespace

#include "structure_table_cells.inc"

// ---- Reading the tables ---------------------------------------------------------------

Read<route::JdTable> jdTableFromCells(const CellSheet& sheet) {
    using namespace jd;
    // Does not go through readTable, because the transition columns have to be judged between the
    // header and the rows.
    Read<route::JdTable> read;
    SheetReader r(sheet, specs, read.errors, read.warnings);
    const bool columns = r.readHeader();
    // Leaves before headerText() is used below, which has nothing to return without a header.
    if (!r.foundHeader()) return read;
    read.headers = r.headers();
    // The transition lengths: one column for both ends, or one each.
    const bool bothLs = r.has(Ls);
    // Files the one shared column under both names, so that a diagnostic about Ls1 or Ls2 can
    // still be shown under the header the user wrote.
    if (bothLs)
        for (const char* name : {"Ls1", "Ls2"})
            read.headers.emplace_back(name, r.headerText(Ls));
    if (bothLs && (r.has(Ls1) || r.has(Ls2))) {
        r.headerError(inQuotes(r.headerText(Ls)) + "与" +
                      inQuotes(r.has(Ls1) ? r.headerText(Ls1) : r.headerText(Ls2)) +
                      "不能同时给出：缓和曲线长要么两端共用一列，要么分作 Ls1、Ls2 两列");
    } else if (!bothLs) {
        // With no shared column both of the others are needed, and each missing one is named by
        // itself.
        if (!r.has(Ls1)) r.missingColumn(Ls1);
        if (!r.has(Ls2)) r.missingColumn(Ls2);
    }
    // Stricter than readTable: any error so far, a row with too many fields included, ends the
    // reading before the rows. hasRows() comes last and adds its own error only to a table that is
    // otherwise in order.
    if (!columns || !read.errors.empty() || !r.hasRows()) return read;
    route::JdTable table;
    const auto& rows = r.rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CellRow& row = *rows[i];
        // The first and last rows are the ends of the route, where the radius may be left out; at
        // each point between them it is needed.
        const bool end = i == 0 || i + 1 == rows.size();
        route::JdRow out;
        out.line = row.line;
        const std::string_view name = r.cell(row, Name);
        if (name.empty()) r.error(row, Name, "缺少交点号");
        out.name = std::string(name);
        // The zero only fills the place of a cell already reported; it cannot get out, since the
        // error refuses the table.
        out.point.x = r.number(row, X, true).value_or(0);
        out.point.y = r.number(row, Y, true).value_or(0);
        // Only the route's start must have a station. On later rows a blank one leaves the
        // optional empty, and one that is written must still be readable.
        if (i == 0 && r.cell(row, Station).empty())
            r.error(row, Station, "缺少桩号：第一行（起点）须给出起点桩号");
        else
            out.station = r.station(row, Station, false);
        out.radius = r.number(row, R, !end).value_or(0);
        if (bothLs) {
            // A shared length goes to both ends: a cell of 60 gives ls1 = 60 and ls2 = 60. A blank
            // cell gives 0 at both.
            out.ls1 = out.ls2 = r.number(row, Ls, false).value_or(0);
        } else {
            out.ls1 = r.number(row, Ls1, false).value_or(0);
            out.ls2 = r.number(row, Ls2, false).value_or(0);
        }
        table.rows.push_back(std::move(out));
    }
    return refusedOrTaken(std::move(read), std::move(table));
}

// Only the first element must state where it starts and in which direction. Later rows may leave
// station, start point and azimuth blank, and these then stay empty optionals, while length is
// needed on each row.
Read<route::ElementTable> elementTableFromCells(const CellSheet& sheet) {
    using namespace el;
    return readTable<route::ElementTable>(sheet, specs, [&](SheetReader& r, route::ElementTable& table) {
        const bool turnColumn = r.has(Turn);
        bool curved = false;
        const auto& rows = r.rows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const CellRow& row = *rows[i];
            const bool first = i == 0;
            route::ElementRow out;
            out.line = row.line;
            out.station = r.station(row, Station, first);
            const std::optional<double> x = r.number(row, X, first);
            const std::optional<double> y = r.number(row, Y, first);
            // A start point is stored only when both coordinates were read. Where just one was,
            // the error for the other is given only if its cell is blank, since an unreadable cell
            // has been reported already.
            if (x && y)
                out.start = route::Point{*x, *y};
            else if (!first && x && r.cell(row, Y).empty())
                r.error(row, Y, "缺少起点 Y 坐标（已给出起点 X 坐标）");
            else if (!first && y && r.cell(row, X).empty())
                r.error(row, X, "缺少起点 X 坐标（已给出起点 Y 坐标）");
            out.azimuth = r.angle(row, Azimuth, first);
            out.length = r.number(row, Length, true).value_or(0);
            const std::optional<RadiusCell> startR = radiusCell(r, row, StartR);
            const std::optional<RadiusCell> endR = radiusCell(r, row, EndR);
            // The turn is worked out only when both radii could be read, so an unreadable radius
            // does not bring on a second error about direction.
            if (startR && endR) {
                out.startRadius = startR->radius;
                out.endRadius = endR->radius;
                // A sign of 0 at both ends is a straight element; one curved end is enough to make
                // it a curve.
                const bool isCurve = startR->sign != 0 || endR->sign != 0;
                curved = curved || isCurve;
                if (turnColumn) {
                    // With a 转向 column the direction has one source only, so a signed radius is
                    // refused at each end that has one, even where the two would agree.
                    for (auto [cell, s] : {std::pair{*startR, StartR}, std::pair{*endR, EndR}})
                        if (cell.sign < 0)
                            r.error(row, s,
                                    "已有“转向”列，" + r.what(s) + "不应为负" + inQuotes(r.cell(row, s)));
                    if (const std::optional<int> turn = turnCell(r, row, Turn)) {
                        if (isCurve && *turn == 0) r.error(row, Turn, "缺少转向：曲线线元须注明左转或右转");
                        out.turn = *turn;
                    }
                } else if (startR->sign * endR->sign < 0) {
                    // The product of the signs is negative only for two curved ends of opposite
                    // sign. With a straight end it is 0 and the element is accepted.
                    r.error(row, EndR, "起点半径与终点半径正负相反，定不出转向");
                } else {
                    // Takes the sign of whichever end is curved: from ∞ to -300 the signs are 0
                    // and -1, so the element turns left. Two straight ends leave 0.
                    out.turn = startR->sign != 0 ? startR->sign : endR->sign;
                }
            }
            table.rows.push_back(std::move(out));
        }
        // Told once for the table after all rows are read, and only if some element is curved,
        // because a table of straight elements has no direction to infer.
        if (!turnColumn && curved)
            r.warning(r.headerLine(), "没有“转向”列：按半径的正负定转向（负为左转，正为右转）");
    });
}

Read<route::ProfileTable> profileTableFromCells(const CellSheet& sheet) {
    using namespace pf;
    return readTable<route::ProfileTable>(sheet, specs, [&](SheetReader& r, route::ProfileTable& table) {
        for (const CellRow* row : r.rows()) {
            route::PviRow out;
            out.line = row->line;
            out.station = r.station(*row, Station, true).value_or(StationValue{});
            out.elevation = r.number(*row, Elevation, true).value_or(0);
            // A blank radius becomes 0 here, with no error.
            out.radius = r.number(*row, R, false).value_or(0);
            out.kind = curveKindCell(r, *row, Kind).value_or(route::VerticalCurveKind::Parabola);
            table.rows.push_back(out);
        }
    });
}

Read<route::SectionTable> sectionTableFromCells(const CellSheet& sheet) {
    using namespace xs;
    return readTable<route::SectionTable>(sheet, specs, [&](SheetReader& r, route::SectionTable& table) {
        for (const CellRow* row : r.rows()) {
            route::SectionRow out;
            out.line = row->line;
            out.station = r.station(*row, Station, true).value_or(StationValue{});
            out.leftWidth = r.number(*row, LeftWidth, true).value_or(0);
            out.leftCrossfall = crossfallCell(r, *row, LeftFall).value_or(0);
            out.rightWidth = r.number(*row, RightWidth, true).value_or(0);
            out.rightCrossfall = crossfallCell(r, *row, RightFall).value_or(0);
            // The slopes are stored as optionals, so a slope not given stays different from a
            // slope of 0.
            out.leftFill = slopeCell(r, *row, LeftFill);
            out.leftCut = slopeCell(r, *row, LeftCut);
            out.rightFill = slopeCell(r, *row, RightFill);
            out.rightCut = slopeCell(r, *row, RightCut);
            table.rows.push_back(out);
        }
    });
}

Read<route::EquationTable> equationTableFromCells(const CellSheet& sheet) {
    using namespace eq;
    return readTable<route::EquationTable>(sheet, specs, [&](SheetReader& r, route::EquationTable& table) {
        for (const CellRow* row : r.rows()) {
            route::EquationRow out;
            out.line = row->line;
            // Treats both columns alike by pairing each with the field it fills.
            for (auto [s, value] : {std::pair{Back, &out.back}, std::pair{Ahead, &out.ahead}}) {
                const std::optional<StationValue> station = r.station(*row, s, true);
                // A text such as "1040#2" is refused: a zone counts the stretches between station
                // equations, and this table is what defines those equations.
                if (station && station->zone != 0)
                    r.error(*row, s, "断链桩号不写段号" + inQuotes(r.cell(*row, s)));
                if (station) *value = station->value;
            }
            table.rows.push_back(out);
        }
    });
}

// ---- Writing the tables -----------------------------------------------------------------

std::string cellText(const TableCell& cell) {
    if (const double* v = std::get_if<double>(&cell)) {
        // Covers -0 as well, which would otherwise be written as "-0".
        if (*v == 0) return "0";
        char buffer[64];
        // Without a precision, to_chars writes the shortest text that reads back to the same
        // double, so no digits are lost; 64 characters are ample for that form.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, *v);
        return std::string(buffer, result.ptr);
    }
    if (const std::string* text = std::get_if<std::string>(&cell)) return *text;
    // What is left is the blank cell, written as an empty text.
    return {};
}

// Writes both transition lengths in their own columns, even when they are equal or were read from
// one shared column.
std::vector<TableRow> jdTableRows(const route::JdTable& table) {
    std::vector<TableRow> rows{headerOf(jd::specs, jd::Ls)};
    for (const route::JdRow& row : table.rows)
        rows.push_back({row.name, number(row.point.x), number(row.point.y),
                        row.station ? stationCell(*row.station) : TableCell{}, number(row.radius),
                        number(row.ls1), number(row.ls2)});
    return rows;
}

// The direction goes into the 转向 column and the radii are written as stored, which matches the
// reader's rule that radii have no sign where that column exists. A turn of 0 is left blank.
std::vector<TableRow> elementTableRows(const route::ElementTable& table) {
    std::vector<TableRow> rows{headerOf(el::specs, el::Count)};
    for (const route::ElementRow& row : table.rows)
        rows.push_back({row.station ? stationCell(*row.station) : TableCell{},
                        row.start ? number(row.start->x) : TableCell{},
                        row.start ? number(row.start->y) : TableCell{}, optionalCell(row.azimuth),
                        number(row.length), radiusCell(row.startRadius), radiusCell(row.endRadius),
                        row.turn < 0   ? TableCell{std::string("左")}
                        : row.turn > 0 ? TableCell{std::string("右")}
                                       : TableCell{}});
    return rows;
}

std::vector<TableRow> profileTableRows(const route::ProfileTable& table) {
    std::vector<TableRow> rows{headerOf(pf::specs, pf::Count)};
    for (const route::PviRow& row : table.rows)
        rows.push_back({stationCell(row.station), number(row.elevation), number(row.radius),
                        std::string(row.kind == route::VerticalCurveKind::Circle ? "圆" : "抛物线")});
    return rows;
}

std::vector<TableRow> sectionTableRows(const route::SectionTable& table) {
    std::vector<TableRow> rows{headerOf(xs::specs, xs::Count)};
    for (const route::SectionRow& row : table.rows)
        rows.push_back({stationCell(row.station), number(row.leftWidth), number(row.leftCrossfall),
                        number(row.rightWidth), number(row.rightCrossfall), optionalCell(row.leftFill),
                        optionalCell(row.leftCut), optionalCell(row.rightFill), optionalCell(row.rightCut)});
    return rows;
}

std::vector<TableRow> equationTableRows(const route::EquationTable& table) {
    std::vector<TableRow> rows{headerOf(eq::specs, eq::Count)};
    // Both stations are plain metres without a zone, in keeping with the reader, which refuses one
    // in this table.
    for (const route::EquationRow& row : table.rows)
        rows.push_back({number(row.back), number(row.ahead)});
    return rows;
}

namespace {

// Keeps the shape of the rows: a blank cell becomes an empty string and is not dropped, so the
// columns stay aligned with the header.
std::vector<std::vector<std::string>> texts(const std::vector<TableRow>& rows) {
    std::vector<std::vector<std::string>> out;
    out.reserve(rows.size());
    for (const TableRow& row : rows) {
        std::vector<std::string>& line = out.emplace_back();
        for (const TableCell& cell : row)
            line.push_back(cellText(cell));
    }
    return out;
}

} // namespace

std::vector<std::vector<std::string>> jdTableCells(const route::JdTable& table) {
    return texts(jdTableRows(table));
}
std::vector<std::vector<std::string>> elementTableCells(const route::ElementTable& table) {
    return texts(elementTableRows(table));
}
std::vector<std::vector<std::string>> profileTableCells(const route::ProfileTable& table) {
    return texts(profileTableRows(table));
}
std::vector<std::vector<std::string>> sectionTableCells(const route::SectionTable& table) {
    return texts(sectionTableRows(table));
}
std::vector<std::vector<std::string>> equationTableCells(const route::EquationTable& table) {
    return texts(equationTableRows(table));
}

} // namespace cheheng::exchange

// ---- The formation's template and the superelevation per curve ----------------------

namespace cheheng::exchange {
namespace {

namespace fm {
// formationTableRows lists its cells in this same order, so a change here has to be made there
// too.
enum Column {
    Side,
    Median,
    Kerb,
    Lanes,
    HardShoulder,
    EarthShoulder,
    Crown,
    ShoulderFall,
    Fill,
    Cut,
    Level,
    Lead,
    Join,
    Gradient,
    Multiple,
    Count
};
// Only the side and the carriageway's width are required columns. 超高渐变率 takes no unit in its
// header, because the form 1/p is written in the cell itself.
const ColumnSpec specs[Count] = {
    {"侧别", "侧别", {"侧别", "左右", "侧"}, Unit::None},
    {"中央分隔带", "中央分隔带半宽", {"中央分隔带", "中央分隔带半宽", "中分带"}, Unit::Length, false},
    {"路缘带", "路缘带宽", {"路缘带", "左侧路缘带", "路缘带宽"}, Unit::Length, false},
    {"行车道", "行车道宽", {"行车道", "行车道宽", "车道宽"}, Unit::Length},
    {"硬路肩", "硬路肩宽", {"硬路肩", "硬路肩宽"}, Unit::Length, false},
    {"土路肩", "土路肩宽", {"土路肩", "土路肩宽"}, Unit::Length, false},
    {"路拱横坡", "路拱横坡", {"路拱横坡", "路拱坡度", "路拱"}, Unit::Percent, false},
    {"土路肩横坡", "土路肩横坡", {"土路肩横坡", "路肩横坡"}, Unit::Percent, false},
    {"填方坡率", "填方坡率", {"填方坡率", "填坡率"}, Unit::Ratio, false},
    {"挖方坡率", "挖方坡率", {"挖方坡率", "挖坡率"}, Unit::Ratio, false},
    {"设计高程位置", "设计高程位置", {"设计高程位置", "设计高位置", "设计高程"}, Unit::None, false},
    {"提肩长度", "提肩长度", {"提肩长度", "提肩"}, Unit::Length, false},
    {"反向曲线连续过渡", "反向曲线连续过渡距离", {"反向曲线连续过渡", "反向曲线过渡"}, Unit::Length, false},
    {"超高渐变率", "超高渐变率", {"超高渐变率", "渐变率"}, Unit::None, false},
    {"取整", "超高缓和段取整", {"取整", "取整倍数"}, Unit::Length, false},
};
} // namespace fm

namespace sp {
enum Column {
    Curve,
    Rate,
    Runoff,
    Before,
    Axis,
    Shape,
    Widening,
    WideningLength,
    WideningKind,
    RunoffStart,
    FullStart,
    FullEnd,
    RunoffEnd,
    Count
};
// Only 超高横坡度 is required: a row is tied to its curve either by the name in 交点号 or by stations, and
// which of the two is given is checked row by row.
const ColumnSpec specs[Count] = {
    {"交点号", "交点号", {"交点号", "交点", "JD", "JD号", "曲线"}, Unit::None, false},
    {"超高横坡度", "超高横坡度", {"超高横坡度", "超高横坡", "超高", "超高值"}, Unit::Percent},
    {"超高缓和段长度",
     "超高缓和段长度",
     {"超高缓和段长度", "超高缓和段长", "超高渐变段长度", "Lc"},
     Unit::Length,
     false},
    {"超高起点提前", "超高起点提前", {"超高起点提前", "超高提前"}, Unit::Length, false},
    {"旋转轴", "旋转轴", {"旋转轴", "旋转方式", "超高方式"}, Unit::None, false},
    {"超高过渡方式", "超高过渡方式", {"超高过渡方式", "超高过渡"}, Unit::None, false},
    {"加宽值", "加宽值", {"加宽值", "加宽", "全加宽"}, Unit::Length, false},
    {"加宽过渡段长度",
     "加宽过渡段长度",
     {"加宽过渡段长度", "加宽缓和段长度", "加宽过渡段长"},
     Unit::Length,
     false},
    {"加宽过渡方式", "加宽过渡方式", {"加宽过渡方式", "加宽方式"}, Unit::None, false},
    {"超高起点桩号", "超高起点桩号", {"超高起点桩号"}, Unit::Length, false},
    {"全超高起点桩号", "全超高起点桩号", {"全超高起点桩号"}, Unit::Length, false},
    {"全超高终点桩号", "全超高终点桩号", {"全超高终点桩号"}, Unit::Length, false},
    {"超高终点桩号", "超高终点桩号", {"超高终点桩号"}, Unit::Length, false},
};
} // namespace sp

// Asks for the blank cell first, because crossfallCell would report it as missing.
std::optional<double> optionalCrossfall(SheetReader& r, const CellRow& row, int s) {
    if (r.cell(row, s).empty()) return std::nullopt;
    return crossfallCell(r, row, s);
}

// A choice among words: the index of the list the cell's text is in; `fallback`
// for a blank cell.
template <std::size_t N>
std::optional<int> choiceCell(SheetReader& r, const CellRow& row, int s,
                              const std::vector<std::string_view> (&choices)[N], int fallback,
                              const char* expected) {
    // Returns a position in `choices`, which callers cast to an enum, or `fallback`, which need
    // not be a position at all. nullopt is left for a word that is not in any list.
    const std::string f = fold(r.cell(row, s));
    if (f.empty()) return fallback;
    for (std::size_t i = 0; i < N; ++i)
        for (std::string_view word : choices[i])
            if (fold(word) == f) return static_cast<int>(i);
    r.error(row, s, r.what(s) + "应为" + expected + "，不能识别" + inQuotes(r.cell(row, s)));
    return std::nullopt;
}

// A list's position is cast to route::DesignLevel, so the lists must follow the order of that
// enum.
const std::vector<std::string_view> kLevels[] = {
    {"中线", "中桩", "路中线"}, {"路基内边缘", "内边缘", "路基边缘"}, {"中央分隔带边缘", "分隔带边缘"}};
// The position is cast to route::RotationAxis and back. The first word of each list is the one
// superelevationTableRows writes, so putting another word in front changes the written table.
const std::vector<std::string_view> kAxes[] = {
    {"绕中线旋转", "中线", "绕中线"},
    {"绕内边线旋转", "内边线", "绕内边线", "绕内边缘旋转", "内边缘"},
    {"绕中央分隔带边缘旋转", "中央分隔带边缘", "绕中央分隔带边缘", "分隔带边缘"}};
// Bound to the order of route::RunoffShape, with the written word first.
const std::vector<std::string_view> kShapes[] = {{"线性", "直线", "线性过渡"},
                                                 {"三次", "三次抛物线", "三次曲线"}};
// Bound to the order of route::WideningKind, with the written word first.
const std::vector<std::string_view> kWidenings[] = {{"比例", "比例过渡", "线性"},
                                                    {"高次抛物线", "高次抛物线过渡", "抛物线"}};

// The words must stay among those of kLevels, or a written template could not be read again.
const char* levelWord(route::DesignLevel level) {
    return level == route::DesignLevel::CentreLine  ? "中线"
           : level == route::DesignLevel::InnerEdge ? "路基内边缘"
                                                    : "中央分隔带边缘";
}

// 超高渐变率 as a fraction: "1/250", "1:250" or "250" (the denominator) all 1/250.
std::optional<double> gradientCell(SheetReader& r, const CellRow& row, int s) {
    const std::string f = fold(r.cell(row, s));
    if (f.empty()) return std::nullopt;
    std::size_t at = f.find('/');
    // The slash is looked for first, and the colon only where there is none.
    if (at == std::string::npos) at = f.find(':');
    std::optional<double> denominator;
    if (at == std::string::npos) {
        // A bare number is the denominator, never the fraction itself: "250" means 1/250.
        denominator = parseNumber(f);
    } else if (parseNumber(std::string_view(f).substr(0, at)) == 1.0) {
        // Reached only when the part before the sign is exactly 1; "2/500" leaves the denominator
        // empty and is refused, not reduced.
        denominator = parseNumber(std::string_view(f).substr(at + 1));
    }
    // The comparison is negated so that a NaN is refused along with zero and negative values.
    if (!denominator || !(*denominator > 0) || !std::isfinite(*denominator)) {
        r.error(row, s, "超高渐变率应为 1/p 或 p（如 1/250、250），不能识别" + inQuotes(r.cell(row, s)));
        return std::nullopt;
    }
    // "1/250" arrives here as 250 and is stored as 0.004.
    return 1 / *denominator;
}

} // namespace

Read<route::FormationTable> formationTableFromCells(const CellSheet& sheet) {
    using namespace fm;
    return readTable<route::FormationTable>(sheet, specs, [&](SheetReader& r, route::FormationTable& table) {
        // A setting of the whole route may be given on one row or on both alike.
        std::optional<route::DesignLevel> level;
        // Stay empty until some row gives a value, which keeps "not given" apart from a zero that
        // was written.
        std::optional<double> lead, join, gradient, multiple;
        // Takes the first value given and compares later ones with it exactly. 1/250 on the left
        // row with a blank on the right is accepted, and so is 1/250 on both; 1/250 against 1/200
        // is an error.
        auto setting = [&](const CellRow& row, int s, auto& into, auto value) {
            if (!value) return;
            if (into && *into != *value)
                r.error(row, s, r.what(s) + "两行不同：它是整条线路的设置，只能有一个值");
            else
                into = value;
        };
        for (const CellRow* row : r.rows()) {
            const std::string side = fold(r.cell(*row, Side));
            // Points at the optional of the side this row describes, so the same code fills either
            // one; null means that the word was not recognised.
            std::optional<route::FormationSide>* into = side == "左" || side == "左侧"   ? &table.left
                                                        : side == "右" || side == "右侧" ? &table.right
                                                                                         : nullptr;
            if (!into) {
                r.error(*row, Side, "侧别应为 左 或 右，不能识别" + inQuotes(r.cell(*row, Side)));
                // Skips the rest of the row, since there is no side to put its values in.
                continue;
            }
            // A side given twice is an error, but the row is still read so that its other faults
            // are told.
            if (*into) r.error(*row, Side, "侧别" + inQuotes(r.cell(*row, Side)) + "出现两次");
            route::FormationSide s;
            // Only the lanes must be given. A blank in another width leaves the value that
            // FormationSide starts with.
            auto width = [&](int column, double& value) {
                const std::optional<double> v = r.number(*row, column, column == Lanes);
                if (v && *v < 0) r.error(*row, column, r.what(column) + "不能为负");
                if (v) value = *v;
            };
            width(Median, s.median);
            width(Kerb, s.kerbStrip);
            width(Lanes, s.lanes);
            width(HardShoulder, s.hardShoulder);
            width(EarthShoulder, s.earthShoulder);
            // Falls back to the value already in `s`, so a blank crossfall keeps the default of
            // FormationSide.
            s.crown = optionalCrossfall(r, *row, Crown).value_or(s.crown);
            s.shoulder = optionalCrossfall(r, *row, ShoulderFall).value_or(s.shoulder);
            s.fill = slopeCell(r, *row, Fill);
            s.cut = slopeCell(r, *row, Cut);
            // slopeCell accepts zero and negative values, such as "1:0"; they are refused here,
            // while a slope not given passes.
            for (auto [column, m] : {std::pair{Fill, s.fill}, std::pair{Cut, s.cut}})
                if (m && !(*m > 0)) r.error(*row, column, r.what(column) + "须为正数");
            const std::optional<int> l =
                choiceCell(r, *row, Level, kLevels, -1, "中线、路基内边缘或中央分隔带边缘");
            // The fallback -1 marks a blank cell. It cannot be 0, which is the position of the
            // centre line and would count as a level given on that row.
            if (l && *l >= 0) setting(*row, Level, level, std::optional(static_cast<route::DesignLevel>(*l)));
            setting(*row, Lead, lead, r.number(*row, Lead, false));
            setting(*row, Join, join, r.number(*row, Join, false));
            setting(*row, Gradient, gradient, gradientCell(r, *row, Gradient));
            setting(*row, Multiple, multiple, r.number(*row, Multiple, false));
            // Keeps the line of the first row whose side was recognised as the place of the whole
            // table.
            if (!table.line) table.line = row->line;
            *into = s;
        }
        // No rows at all is no fault here, because a sheet that may be empty also comes through; a
        // single side is.
        if (!r.rows().empty() && (!table.left || !table.right))
            r.headerError(std::string("标准横断面须有左、右两侧各一行（缺少") + (table.left ? "右" : "左") +
                          "侧）");
        // Defaults of the settings for the whole route, put in only after both rows were compared:
        // the centre line, 0 for lead, joining distance and gradient, and 5 for the rounding
        // multiple.
        table.level = level.value_or(route::DesignLevel::CentreLine);
        table.shoulderLead = lead.value_or(0);
        table.joinWithin = join.value_or(0);
        table.gradient = gradient.value_or(0);
        table.multiple = multiple.value_or(5);
    });
}

Read<route::SuperelevationTable> superelevationTableFromCells(const CellSheet& sheet) {
    using namespace sp;
    return readTable<route::SuperelevationTable>(
        sheet, specs, [&](SheetReader& r, route::SuperelevationTable& table) {
            for (const CellRow* row : r.rows()) {
                route::SuperelevationRow out;
                out.line = row->line;
                // The four stations are read before the curve's name, because they decide whether
                // that name is needed.
                out.runoffStart = r.station(*row, RunoffStart, false);
                out.fullStart = r.station(*row, FullStart, false);
                out.fullEnd = r.station(*row, FullEnd, false);
                out.runoffEnd = r.station(*row, RunoffEnd, false);
                // One station is enough to excuse a blank 交点号.
                const bool byStations = out.runoffStart || out.fullStart || out.fullEnd || out.runoffEnd;
                // blank() tells the missing name where it is needed; where it is not, `curve`
                // stays empty.
                if (!r.blank(*row, Curve, !byStations)) out.curve = std::string(r.cell(*row, Curve));
                out.rate = crossfallCell(r, *row, Rate).value_or(0);
                // The table has one column for each of these lengths, so the value goes to both
                // ends of the curve; blank leaves both empty and not zero.
                out.runoff1 = out.runoff2 = r.number(*row, Runoff, false);
                out.before1 = out.before2 = r.number(*row, Before, false);
                // A blank cell means position 1 of kAxes, rotation about the inner edge, not the
                // first in the list. The outer value_or only fills in after a word that was
                // refused.
                out.axis = static_cast<route::RotationAxis>(
                    choiceCell(r, *row, Axis, kAxes, 1, "绕中线旋转、绕内边线旋转或绕中央分隔带边缘旋转")
                        .value_or(1));
                out.shape = static_cast<route::RunoffShape>(
                    choiceCell(r, *row, Shape, kShapes, 0, "线性或三次").value_or(0));
                out.widening = r.number(*row, Widening, false).value_or(0);
                // Shared by both ends in the same way as the runoff length.
                out.widening1 = out.widening2 = r.number(*row, WideningLength, false);
                out.wideningKind = static_cast<route::WideningKind>(
                    choiceCell(r, *row, WideningKind, kWidenings, 0, "比例或高次抛物线").value_or(0));
                table.rows.push_back(out);
            }
        });
}

std::vector<TableRow> formationTableRows(const route::FormationTable& table) {
    std::vector<TableRow> rows{headerOf(fm::specs, fm::Count)};
    // The loop below dereferences both sides, so a table that is not given ends here with its
    // header alone.
    if (!table.given()) return rows;
    // The settings of the whole route are repeated on both rows; being equal, they pass the
    // comparison in formationTableFromCells. A gradient of 0.004 is written as "1/250", and one of
    // 0 as a blank cell, which also avoids dividing by it.
    for (auto [name, side] : {std::pair{"左", &*table.left}, std::pair{"右", &*table.right}})
        rows.push_back(
            {std::string(name), number(side->median), number(side->kerbStrip), number(side->lanes),
             number(side->hardShoulder), number(side->earthShoulder), number(side->crown),
             number(side->shoulder), optionalCell(side->fill), optionalCell(side->cut),
             std::string(levelWord(table.level)), number(table.shoulderLead), number(table.joinWithin),
             table.gradient > 0 ? TableCell{"1/" + cellText(number(1 / table.gradient))} : TableCell{},
             number(table.multiple)});
    return rows;
}

// Writes the first value of each pair of ends, since a single column holds them and the reader
// gives its value to both. The enum values index the word lists, so each must be a position in its
// list.
std::vector<TableRow> superelevationTableRows(const route::SuperelevationTable& table) {
    std::vector<TableRow> rows{headerOf(sp::specs, sp::Count)};
    for (const route::SuperelevationRow& row : table.rows)
        rows.push_back({row.curve, number(row.rate), optionalCell(row.runoff1), optionalCell(row.before1),
                        std::string(kAxes[static_cast<int>(row.axis)].front()),
                        std::string(kShapes[static_cast<int>(row.shape)].front()), number(row.widening),
                        optionalCell(row.widening1),
                        std::string(kWidenings[static_cast<int>(row.wideningKind)].front()),
                        row.runoffStart ? stationCell(*row.runoffStart) : TableCell{},
                        row.fullStart ? stationCell(*row.fullStart) : TableCell{},
                        row.fullEnd ? stationCell(*row.fullEnd) : TableCell{},
                        row.runoffEnd ? stationCell(*row.runoffEnd) : TableCell{}});
    return rows;
}

std::vector<std::vector<std::string>> formationTableCells(const route::FormationTable& table) {
    return texts(formationTableRows(table));
}
std::vector<std::vector<std::string>> superelevationTableCells(const route::SuperelevationTable& table) {
    return texts(superelevationTableRows(table));
}

} // namespace cheheng::exchange
