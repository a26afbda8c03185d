/*
 * Reads bytes as a record workbook and, unless they are refused, checks the record's values and
 * then whether they survive a save. The save goes through a document opened from the same bytes,
 * and its output is read again and compared row by row with the first reading. The first fault
 * found is returned, named by its cell where it belongs to one.
 */
#include "workbook_property.h"

#include <cmath>
#include <cstring>

#include "record/cell_text.h"
#include "record/record_document.h"
#include "record/record_workbook.h"

namespace cheheng {
namespace {

bool sameNumber(double a, double b) {
    // Compares bits, not values: 0.0 and -0.0 count as different, which == would let pass.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string rowName(const RecordRow& row) {
    return "B" + std::to_string(row.row);
}

std::string recordFault(const RecordReading& r) {
    for (const RecordRow& row : recordRows()) {
        if (row.kind == ParamKind::Number) {
            if (!std::isfinite(r.params[NumberParam{row.row}])) return rowName(row) + " is not finite";
        } else if (row.kind == ParamKind::LooseValue) {
            const Loose& value = r.params[LooseParam{row.row}];
            if (const double* number = std::get_if<double>(&value); number && !std::isfinite(*number))
                return rowName(row) + " is not finite";
            // Text is accepted only if validUtf8 gives it back unchanged; the log is tested below
            // in the same way.
            if (const std::string* text = std::get_if<std::string>(&value); text && validUtf8(*text) != *text)
                return rowName(row) + " is not UTF-8";
        }
    }
    if (validUtf8(r.log) != r.log) return "the log is not UTF-8";
    if (withCrLf(r.log) != r.log) return "the log has a line break other than CR LF";
    return {};
}

} // namespace

std::string recordReadingFault(std::string_view bytes) {
    const RecordReading first = readRecordBytes(bytes);
    if (!first.refusal.empty()) return {};
    if (std::string fault = recordFault(first); !fault.empty()) return fault;

    RecordDocument doc = RecordDocument::read(std::string(bytes));
    // The document gets its own parameters and log back, so a difference found below comes from
    // saving or reading, not from an edit.
    doc.setRecord(doc.params(), doc.log());
    const RecordReading again = readRecordBytes(doc.bytes());
    if (!again.refusal.empty()) return "the saved record is refused: " + again.refusal;
    for (const RecordRow& row : recordRows()) {
        // Rows of any other kind hold nothing compared here and count as the same.
        const bool same =
            row.kind == ParamKind::Number
                ? sameNumber(first.params[NumberParam{row.row}], again.params[NumberParam{row.row}])
            : row.kind == ParamKind::LooseValue
                ? sameValue(first.params[LooseParam{row.row}], again.params[LooseParam{row.row}])
                : true;
        if (!same) return rowName(row) + " reads back as another value after a save";
    }
    if (again.log != first.log) return "the log reads back as another text after a save";
    return {};
}

} // namespace cheheng
