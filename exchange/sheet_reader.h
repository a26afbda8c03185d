#pragma once
// Internal to this library: the one reader of a table's header and cells that every
// table read from rows of cells goes through (the route's tables, table_cells.h;
// the structure table, structure_table.h). The rules it applies are those
// table_cells.h states.
#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/angle_text.h"
#include "core/number_text.h"
#include "core/station_text.h"
#include "table_cells.h"
#include "text_fold.h"

namespace cheheng::exchange::detail {

using route::StationValue;

bool isBlankRow(const CellRow& row);

std::string inQuotes(std::string_view text);

// ---- Columns ---------------------------------------------------------------------

enum class Unit { None, Length, North, East, Percent, Angle, Ratio };

struct ColumnSpec {
    std::string_view name; // the header the writers use
    std::string_view what; // the value in words, for messages
    std::vector<std::string_view> names;
    Unit unit = Unit::None;
    bool required = true;
};

// Whether a unit in brackets fits the column; `packed` is set for 度.分秒.
bool unitFits(Unit unit, const std::string& u, bool& packed);

// A header split into its name and the unit in brackets at its end, both folded.
struct HeaderName {
    std::string base;
    std::string unit;
    bool hasUnit = false;
};

HeaderName splitHeader(std::string_view text);

// ---- Reading a sheet ---------------------------------------------------------------

class SheetReader {
  public:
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
            if (sheet_.optional) return true; // a table left empty
            fileError(sheet_.sheet.empty() ? "文件是空的，没有表头" : "工作表是空的，没有表头");
            return false;
        }
        // A design table's title ("直线、曲线及转角表") and notes may stand above its
        // header: the header is the first of the first rows that names every column
        // the table needs; where none does, the first row, whose faults are then told.
        std::size_t looked = 0;
        for (std::size_t k = r; k < sheet_.rows.size() && looked < kHeaderSearchRows; ++k) {
            if (isBlankRow(sheet_.rows[k])) continue;
            ++looked;
            if (!namesEveryNeededColumn(sheet_.rows[k])) continue;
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
        const std::size_t before = errors_.size();
        for (std::size_t i = 0; i < header.cells.size(); ++i) {
            const int c = header.columns.empty() ? static_cast<int>(i) : header.columns[i];
            const std::string_view text = trimCell(header.cells[i]);
            if (text.empty()) continue;
            const HeaderName h = splitHeader(text);
            for (std::size_t s = 0; s < specs_.size(); ++s) {
                if (!knows(specs_[s], h.base)) continue;
                bool packed = false;
                if (!unitFits(specs_[s].unit, h.unit, packed)) {
                    errors_.push_back({sheet_.file, sheet_.sheet, headerLine_, std::string(text),
                                       "列名" + inQuotes(text) + "中的单位不能识别"});
                    break;
                }
                if (column_[s] >= 0) {
                    errors_.push_back({sheet_.file, sheet_.sheet, headerLine_, "",
                                       inQuotes(headerText_[s]) + "与" + inQuotes(text) + "两列都是" +
                                           inQuotes(specs_[s].what) + "，不能确定用哪一列"});
                    break;
                }
                column_[s] = c;
                headerText_.resize(specs_.size());
                headerText_[s] = std::string(text);
                packed_[s] = packed;
                break;
            }
        }
        headerText_.resize(specs_.size());
        for (std::size_t s = 0; s < specs_.size(); ++s)
            if (specs_[s].required && column_[s] < 0) missingColumn(static_cast<int>(s));
        for (std::size_t k = r + 1; k < sheet_.rows.size(); ++k)
            if (!isBlankRow(sheet_.rows[k])) rows_.push_back(&sheet_.rows[k]);
        return errors_.size() == before;
    }

    // False (with an error) for a table of a header alone, unless it may be empty.
    bool hasRows() {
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

    void missingColumn(int s) {
        errors_.push_back({sheet_.file, sheet_.sheet, headerLine_, "",
                           "缺少" + inQuotes(specs_[s].name) + "列（" + std::string(specs_[s].what) + "）"});
    }

    std::string_view cell(const CellRow& row, int s) const {
        const int c = column_[s];
        if (c < 0) return {};
        if (row.columns.empty())
            return static_cast<std::size_t>(c) < row.cells.size() ? trimCell(row.cells[c])
                                                                  : std::string_view();
        const auto at = std::lower_bound(row.columns.begin(), row.columns.end(), c);
        if (at == row.columns.end() || *at != c) return {};
        return trimCell(row.cells[static_cast<std::size_t>(at - row.columns.begin())]);
    }

    void error(const CellRow& row, int s, std::string text) {
        errors_.push_back(
            {sheet_.file, sheet_.sheet, row.line, s >= 0 ? headerText_[s] : "", std::move(text)});
    }
    void warning(int line, std::string text) {
        warnings_.push_back({sheet_.file, sheet_.sheet, line, "", std::move(text)});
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
        if (!cell(row, s).empty()) return false;
        if (needed) error(row, s, (specs_[s].what[0] & 0x80 ? "缺少" : "缺少 ") + what(s));
        return true;
    }

    std::optional<double> number(const CellRow& row, int s, bool needed) {
        if (blank(row, s, needed)) return std::nullopt;
        const std::string_view text = cell(row, s);
        const std::optional<double> v = parseNumber(text);
        if (!v) error(row, s, what(s) + "不是数字" + inQuotes(text));
        return v;
    }

    std::optional<StationValue> station(const CellRow& row, int s, bool needed) {
        if (blank(row, s, needed)) return std::nullopt;
        const std::string_view text = cell(row, s);
        const StationParse p = parseStation(text);
        if (!p.station) {
            error(row, s, what(s) + inQuotes(text) + "不能识别（" + p.error + "）");
            return std::nullopt;
        }
        return *p.station;
    }

    std::optional<double> angle(const CellRow& row, int s, bool needed) {
        if (blank(row, s, needed)) return std::nullopt;
        const std::string_view text = cell(row, s);
        const AngleParse p = packed(s) ? parsePackedDms(text) : parseAngle(text);
        if (!p.degrees) error(row, s, what(s) + inQuotes(text) + "不能识别（" + p.error + "）");
        return p.degrees;
    }

  private:
    // How many rows that are not blank the header may stand below the first.
    static constexpr std::size_t kHeaderSearchRows = 10;

    // A column's header by one of its names, or by a Chinese name followed by the
    // column's own Latin name ("半径R", "北坐标X", "第一缓和曲线长Ls1").
    bool knows(const ColumnSpec& spec, const std::string& base) const {
        const std::string own = fold(spec.name);
        const bool latin = std::all_of(spec.name.begin(), spec.name.end(),
                                       [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
        for (std::string_view n : spec.names) {
            const std::string name = fold(n);
            if (name == base) return true;
            if (latin && name != own && base.size() == name.size() + own.size() && base.starts_with(name) &&
                base.ends_with(own))
                return true;
        }
        return false;
    }

    bool namesEveryNeededColumn(const CellRow& row) const {
        std::vector<bool> found(specs_.size(), false);
        for (const std::string& cell : row.cells) {
            const std::string_view text = trimCell(cell);
            if (text.empty()) continue;
            const HeaderName h = splitHeader(text);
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
    std::vector<int> column_;
    std::vector<bool> packed_;
    std::vector<std::string> headerText_;
    std::vector<const CellRow*> rows_;
    int headerLine_ = 0;
    bool headerFound_ = false;
};

template <class T> Read<T> refusedOrTaken(Read<T> read, T table) {
    if (read.errors.empty()) read.value = std::move(table);
    return read;
}
} // namespace cheheng::exchange::detail
