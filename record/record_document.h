#pragma once
// A record workbook held in memory: its package, the XML of its data sheet and the
// record's cells in it. It reads bytes and gives bytes; files are the business of
// RecordWorkbook.
//
// The data sheet is the worksheet that a spreadsheet application shows when it
// opens the workbook: the sheet at the workbook view's activeTab (the first sheet
// when it names none or no sheet), or the first worksheet when that one is a chart
// or dialog sheet. Its column B holds the parameters by row (B1 to B39) and the log
// (B1000); column A holds the row names, which are never read.
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/params.h"
#include "xlsx_package.h"

namespace cheheng {

inline constexpr int kLogRow = 1000;
inline constexpr int kNameColumn = 1;  // A
inline constexpr int kValueColumn = 2; // B

class RecordDocument {
  public:
    // Reads the bytes of a workbook file and the record in its data sheet. A number
    // parameter takes a number cell as it is, a text cell as the number it reads as
    // (0 when it reads as none) and an empty cell as 0; a loose parameter takes
    // nothing, the number or the text. A boolean cell counts as the number 1 or 0, an
    // error cell as empty. A formula counts as its stored result; one without a result
    // (as programs that do not calculate write them) counts as empty, and its row is
    // listed in formulasWithoutResult(). Throws UnreadableWorkbook.
    static RecordDocument read(std::string bytes, const PackageLimits& limits = {});
    // The same, with the worksheet named `sheetName` as the data sheet where there is
    // one: it becomes the sheet that opens first (and the only one selected), so
    // that it stays the data sheet.
    static RecordDocument read(std::string bytes, std::string_view sheetName,
                               const PackageLimits& limits = {});

    // A new workbook as the program creates one: three worksheets, the last named
    // "记录", the first active and empty; with names, the row names in A1:A39 and
    // "text1" in A1000 of the first.
    static RecordDocument create(bool withNames);

    RecordDocument(RecordDocument&&) noexcept;
    RecordDocument& operator=(RecordDocument&&) noexcept;
    ~RecordDocument();

    // The record as the data sheet holds it, as read and as set since: the
    // parameters, and the log with CR LF between its lines (an empty cell gives an
    // empty log, a number its plain text).
    const ParameterSet& params() const;
    const std::string& log() const;
    // The rows (1 to 39, or kLogRow) whose cell holds a formula without a result, in
    // order.
    const std::vector<int>& formulasWithoutResult() const;
    // The name of the data sheet.
    const std::string& sheetName() const;

    // Puts the record into the data sheet in memory: every parameter into column B of
    // its row (a number as a number, a text as text, nothing as an empty cell), B14
    // emptied, `log` into B1000 exactly as given. A formula in these cells stays
    // where the value it stands for is the one given, and otherwise gives way to the
    // value; the rows in `untouched` (kLogRow for the log) stay as they are. Other
    // cells, sheets and parts stay as they are, except that the workbook is marked
    // for recalculation when it is next opened.
    void setRecord(const ParameterSet& params, std::string_view log, const std::set<int>& untouched = {});

    // The workbook file as it stands.
    std::string bytes() const;

  private:
    struct Impl;
    explicit RecordDocument(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The same value to the bit: a number never equals a text, nor -0 the number 0.
// What decides whether a run or a spreadsheet changed a cell of the record.
bool sameValue(const Loose& a, const Loose& b);

} // namespace cheheng
