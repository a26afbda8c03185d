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
#include <string>
#include <string_view>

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
    // error cell as empty. Throws UnreadableWorkbook.
    static RecordDocument read(std::string bytes, const PackageLimits& limits = {});

    // A new workbook as the program creates one: three worksheets, the last named
    // "记录", the first active and empty; with names, the row names in A1:A39 and
    // "text1" in A1000 of the first.
    static RecordDocument create(bool withNames);

    RecordDocument(RecordDocument&&) noexcept;
    RecordDocument& operator=(RecordDocument&&) noexcept;
    ~RecordDocument();

    // The record as read: the parameters, and the log with CR LF between its lines
    // (an empty cell gives an empty log, a number its plain text).
    const ParameterSet& params() const;
    const std::string& log() const;

    // Puts the record into the data sheet in memory: every parameter into column B of
    // its row (a number as a number, a text as text, nothing as an empty cell), B14
    // emptied, `log` into B1000 exactly as given. A formula in these cells gives way
    // to the value. Other cells, sheets and parts stay as they are, except that the
    // workbook is marked for recalculation when it is next opened.
    void setRecord(const ParameterSet& params, std::string_view log);

    // The workbook file as it stands.
    std::string bytes() const;

  private:
    struct Impl;
    explicit RecordDocument(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace cheheng
