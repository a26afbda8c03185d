/*
 * Builds a record with number and loose values filled in and a log of an exact size, and saves it
 * through RecordWorkbook. The log sizes are counted either in UTF-16 units or in bytes, with one
 * shared routine doing the filling.
 */
#include "full_record.h"

#include <stdexcept>

#include "core/prompts.h"
#include "record/record_workbook.h"

namespace cheheng::bench {
namespace {

// One result of the inverse program at the n-th point.
std::string resultLines(int n) {
    // For n = 8 the station is 1002 and the distance 6.
    const double station = 1000 + 0.25 * n;
    return resultLine("测点桩号P=", station) + resultLine("测点离主圆曲线距离(-左+右)=", 5.0 + n % 7);
}

// Lines while they fit in `limit`, each measured alone, then digits to the limit.
template <typename Size> std::string logUpTo(std::size_t limit, Size size) {
    std::string log;
    std::size_t length = 0;
    for (int n = 0;; ++n) {
        const std::string next = resultLines(n);
        if (length + size(next) > limit) break;
        log += next;
        length += size(next);
    }
    // With a limit of 100 and lines of 30, three lines fit and ten digits, 0 to 9, fill the rest.
    for (; length < limit; ++length)
        log += static_cast<char>('0' + length % 10);
    return log;
}

} // namespace

ParameterSet fullRecordParams() {
    ParameterSet params;
    int k = 0;
    for (const RecordRow& row : recordRows()) {
        // The divisor grows with each row, so the numbers differ; loose rows get text where k is a
        // multiple of 3.
        const double value = 3456789.123456789 / (++k);
        if (row.kind == ParamKind::Number) params[NumberParam{row.row}] = value;
        if (row.kind == ParamKind::LooseValue)
            params[LooseParam{row.row}] = k % 3 ? Loose{value} : Loose{std::string("K12+345.678")};
    }
    return params;
}

std::string resultLog(std::size_t units) {
    return logUpTo(units, [](const std::string& text) { return utf16Length(text); });
}

std::string resultLogOfBytes(std::size_t bytes) {
    return logUpTo(bytes, [](const std::string& text) { return text.size(); });
}

void writeFullRecord(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    OpenedRecord opened;
    RecordWorkbook record = RecordWorkbook::open(dir, dir / "data", opened);
    const std::vector<std::string> notices = record.save(fullRecordParams(), resultLog(kCellCharacterLimit));
    // A notice from save counts as failure, and only the first is reported.
    if (!notices.empty()) throw std::runtime_error(notices.front());
}

} // namespace cheheng::bench
