/*
 * Supplies the tests on rows and headers that SheetReader builds on: which rows are blank, how a
 * header splits into name and unit, and whether that unit suits its column.
 */
#include "sheet_reader.h"

namespace cheheng::exchange::detail {

bool isBlankRow(const CellRow& row) {
    for (const std::string& cell : row.cells)
        if (!trimCell(cell).empty()) return false;
    return true;
}

std::string inQuotes(std::string_view text) {
    return "“" + std::string(text) + "”";
}

// Expects `u` folded, as splitHeader leaves it. No unit fits every column; `packed` later makes
// SheetReader::angle use parsePackedDms.
bool unitFits(Unit unit, const std::string& u, bool& packed) {
    packed = false;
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

// Only the last bracket pair is taken: "a(b)(m)" gives base "a(b)" and unit "m". A header wholly
// in brackets stays a name.
HeaderName splitHeader(std::string_view text) {
    HeaderName h;
    h.base = fold(text);
    for (auto [open, close] : {std::pair{'(', ')'}, std::pair{'[', ']'}}) {
        if (h.base.size() < 2 || h.base.back() != close) continue;
        const std::size_t at = h.base.rfind(open);
        if (at == std::string::npos || at == 0) continue;
        h.unit = h.base.substr(at + 1, h.base.size() - at - 2);
        h.base.resize(at);
        h.hasUnit = true;
        break;
    }
    return h;
}

} // namespace cheheng::exchange::detail
