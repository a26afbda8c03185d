#pragma once
// Workbooks of any content, beside the record: read sheet by sheet as spreadsheet
// applications write them, and written new, row by row.
//
// Reading takes what Excel, WPS, LibreOffice Calc and openpyxl write: the sheets by
// name in the workbook's order, whichever is active; cells as shared strings,
// inline strings (plain or in rich-text runs, "_xHHHH_" escapes decoded), numbers,
// booleans, errors and formulas with or without a stored result; rows and cells
// with or without their references; element names with a namespace prefix.
//
// Writing makes a workbook that Excel and LibreOffice open without a repair
// question: the content types, relationships, workbook and styles parts a
// spreadsheet needs, one worksheet part a sheet, the first sheet active. Each
// sheet's XML is deflated as its rows come, so that a sheet of 10⁵ rows is held only
// in its compressed form. Numbers are written as numbers, in the shortest form that
// reads back as the same double (-0 as 0, which is what spreadsheets read); texts
// as shared strings (each text once, as spreadsheet applications save them) or
// inline strings (nothing kept per text, for long streamed sheets), UTF-8 with
// "_xHHHH_" escapes where XML cannot carry a character.
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xlsx_package.h"
#include "zip_stream.h"

namespace cheheng {

// The most rows and columns a sheet has (Excel's: row 1048576, column XFD).
inline constexpr int kSheetRowLimit = 1048576;
inline constexpr int kSheetColumnLimit = 16384;

struct XlsxCell {
    enum class Kind { Empty, Number, Text, Boolean, Error };
    Kind kind = Kind::Empty;
    double number = 0; // Number; Boolean: 1 or 0
    // Text: the text (UTF-8 where the part is; its bytes are as stored). Error: the
    // error as stored ("#DIV/0!"), or a number cell's value that is no finite number
    // ("NaN", "1e309"). Empty from a formula without a stored result: the
    // formula's text ("B2*2", without "=").
    std::string text;
    // Written, a Number: where not empty, the number's decimal text, which stands
    // for `number`.
    // Read: the cell holds a formula; its value is the formula's stored result.
    bool formula = false;
    // Read: a number shown as a percentage, its number format holding "%" (a "2%"
    // typed into a spreadsheet is the number 0.02 so shown).
    bool percent = false;
    // Written: the style, an index into the writer's styles (0: the normal style).
    int style = 0;

    static XlsxCell ofNumber(double value, int style = 0) {
        return {Kind::Number, value, {}, false, false, style};
    }
    // A number given as its decimal text ("3000012.3457", as formatFixed writes
    // it), written as it is: written once, not formatted again from the double.
    static XlsxCell ofNumberText(std::string decimal, int style = 0) {
        return {Kind::Number, 0, std::move(decimal), false, false, style};
    }
    static XlsxCell ofText(std::string value, int style = 0) {
        return {Kind::Text, 0, std::move(value), false, false, style};
    }
};

// The cells of a row that are in the file, by column (from 1, rising).
struct XlsxRow {
    int row = 0; // from 1
    std::vector<std::pair<int, XlsxCell>> cells;
};

// A workbook file read: its sheets, and their cells on request.
class XlsxWorkbook {
  public:
    // Reads the workbook's structure from the bytes of its file. Throws
    // UnreadableWorkbook (no zip file, a password, no workbook part, damaged XML).
    static XlsxWorkbook read(std::string bytes, const PackageLimits& limits = {});

    XlsxWorkbook(XlsxWorkbook&&) noexcept;
    XlsxWorkbook& operator=(XlsxWorkbook&&) noexcept;
    ~XlsxWorkbook();

    struct Sheet {
        std::string name;
        bool worksheet = true; // false for a chart or dialog sheet, which has no cells
    };
    // In the workbook's order (the order of the tabs).
    const std::vector<Sheet>& sheets() const;
    // The sheet that opens first.
    std::size_t activeSheet() const;

    // The rows of the sheet at `index` that hold cells, in order, each with its cells
    // (a cell of the file that holds nothing, only a format, is left out). Throws
    // UnreadableWorkbook for a sheet that is no worksheet or cannot be read, and for
    // rows or cells out of order, repeated, or beyond the sheet's limits (which no
    // spreadsheet application writes: the file is damaged).
    std::vector<XlsxRow> rows(std::size_t index) const;

  private:
    struct Impl;
    explicit XlsxWorkbook(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// How a writer stores texts.
enum class XlsxText {
    Shared, // in the shared strings part, each text once
    Inline  // in the cell ("inlineStr"): nothing is kept per text
};

// How the cells that refer to it look. Style 0 is always the normal style.
struct XlsxStyle {
    std::string numberFormat; // a format code ("0.000"); empty for General
    bool bold = false;
};

struct XlsxSheetOptions {
    std::vector<double> columnWidths; // from column A, in characters; 0 keeps the default
    int frozenRows = 0;               // rows kept in view at the top (a header)
};

// A new workbook, sheet by sheet and row by row.
class XlsxWriter {
  public:
    // `styles` are the styles 1, 2, ... that cells may refer to.
    explicit XlsxWriter(XlsxText text = XlsxText::Shared, std::vector<XlsxStyle> styles = {});
    // A workbook written into `file` as it grows: each sheet deflated into it as its
    // rows come, the other parts by finish(). `file` outlives the writer.
    XlsxWriter(ZipStream& file, XlsxText text, std::vector<XlsxStyle> styles = {});
    XlsxWriter(XlsxWriter&&) noexcept;
    XlsxWriter& operator=(XlsxWriter&&) noexcept;
    ~XlsxWriter();

    // Ends the sheet under way and starts the next. Sheet names must be names a
    // spreadsheet takes (1 to 31 characters, none of []:*?/\, not begun or ended by
    // an apostrophe) and differ from one another in any case; throws
    // std::invalid_argument otherwise.
    void startSheet(std::string_view name, const XlsxSheetOptions& options = {});
    // The next row of the sheet under way (rows 1, 2, ... in the order given), its
    // cells from column A; Empty and Error cells, empty texts and numbers that are
    // not finite are left out. Throws std::logic_error before the first sheet, std::length_error past
    // the sheet's limits.
    void addRow(std::span<const XlsxCell> cells);
    // The rows given so far to the sheet under way.
    int rowsWritten() const;

    // The workbook file (for a writer into a ZipStream, the empty string: the file
    // is finished there). The writer is spent afterwards.
    std::string finish();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace cheheng
