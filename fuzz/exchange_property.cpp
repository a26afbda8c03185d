#include "exchange_property.h"

#include <cmath>
#include <sstream>

#include "exchange/point_files.h"
#include "exchange/route_csv.h"
#include "exchange/text_encoding.h"

namespace cheheng::exchange {
namespace {

constexpr const char* kFile = "fuzz.csv";

template <class T> std::string diagnosticsFault(const Read<T>& read) {
    if (read.ok() != read.errors.empty()) return "a table both taken and refused, or neither";
    for (const auto* list : {&read.errors, &read.warnings})
        for (const FileDiagnostic& d : *list) {
            if (d.file != kFile) return "a diagnostic without its file";
            if (d.text.empty()) return "a diagnostic that says nothing";
            if (!isStrictUtf8(describe(d))) return "a diagnostic that is not UTF-8";
        }
    return "";
}

template <class Row> std::string linesFault(const std::vector<Row>& rows) {
    int last = 0;
    for (const Row& row : rows) {
        if (row.line <= last) return "rows whose lines do not rise";
        last = row.line;
    }
    return "";
}

bool finite(double v) {
    return std::isfinite(v);
}

bool same(const route::JdRow& a, const route::JdRow& b) {
    return a.name == b.name && a.point == b.point && a.station == b.station && a.radius == b.radius &&
           a.ls1 == b.ls1 && a.ls2 == b.ls2;
}
bool same(const route::ElementRow& a, const route::ElementRow& b) {
    return a.station == b.station && a.start == b.start && a.azimuth == b.azimuth && a.length == b.length &&
           a.startRadius == b.startRadius && a.endRadius == b.endRadius && a.turn == b.turn;
}
bool same(const route::PviRow& a, const route::PviRow& b) {
    return a.station == b.station && a.elevation == b.elevation && a.radius == b.radius && a.kind == b.kind;
}
bool same(const route::SectionRow& a, const route::SectionRow& b) {
    return a.station == b.station && a.leftWidth == b.leftWidth && a.leftCrossfall == b.leftCrossfall &&
           a.rightWidth == b.rightWidth && a.rightCrossfall == b.rightCrossfall && a.leftFill == b.leftFill &&
           a.leftCut == b.leftCut && a.rightFill == b.rightFill && a.rightCut == b.rightCut;
}
bool same(const route::EquationRow& a, const route::EquationRow& b) {
    return a.back == b.back && a.ahead == b.ahead;
}

bool finiteRow(const route::JdRow& r) {
    return finite(r.point.x) && finite(r.point.y) && (!r.station || finite(r.station->value)) &&
           finite(r.radius) && finite(r.ls1) && finite(r.ls2);
}
bool finiteRow(const route::ElementRow& r) {
    const auto radius = [](double v) { return v > 0 && (finite(v) || v == route::kStraightRadius); };
    return (!r.station || finite(r.station->value)) &&
           (!r.start || (finite(r.start->x) && finite(r.start->y))) && (!r.azimuth || finite(*r.azimuth)) &&
           finite(r.length) && radius(r.startRadius) && radius(r.endRadius) && r.turn >= -1 && r.turn <= 1;
}
bool finiteRow(const route::PviRow& r) {
    return finite(r.station.value) && finite(r.elevation) && finite(r.radius);
}
bool finiteRow(const route::SectionRow& r) {
    const auto opt = [](const std::optional<double>& v) { return !v || finite(*v); };
    return finite(r.station.value) && finite(r.leftWidth) && finite(r.leftCrossfall) &&
           finite(r.rightWidth) && finite(r.rightCrossfall) && opt(r.leftFill) && opt(r.leftCut) &&
           opt(r.rightFill) && opt(r.rightCut);
}
bool finiteRow(const route::EquationRow& r) {
    return finite(r.back) && finite(r.ahead);
}

template <class T, class Write>
std::string tableFault(const char* name, const Read<T>& read,
                       Read<T> (*reread)(std::string_view, const std::string&), Write write) {
    std::string fault = diagnosticsFault(read);
    if (fault.empty() && read.ok()) {
        const auto& rows = read.value->rows;
        fault = linesFault(rows);
        for (const auto& row : rows)
            if (fault.empty() && !finiteRow(row)) fault = "a value that is not finite";
        if (fault.empty()) {
            const Read<T> again = reread(write(*read.value), kFile);
            if (!again.ok()) {
                fault = "the table written does not read back: " +
                        (again.errors.empty() ? std::string() : describe(again.errors.front()));
            } else if (again.value->rows.size() != rows.size()) {
                fault = "the table written reads back with another number of rows";
            } else {
                for (std::size_t i = 0; i < rows.size() && fault.empty(); ++i)
                    if (!same(rows[i], again.value->rows[i]))
                        fault = "row " + std::to_string(i + 1) + " reads back with other values";
            }
        }
    }
    return fault.empty() ? fault : std::string(name) + ": " + fault;
}

// ---- Point files ----------------------------------------------------------------------

std::string readingFault(const PointFileReading& r) {
    if (r.failure && !r.points.empty()) return "a file refused as a whole keeps points";
    int last = 0;
    for (const PointRecord& p : r.points) {
        if (p.line <= last) return "points whose lines do not rise";
        last = p.line;
        if (!finite(p.x) || !finite(p.y) || (p.h && !finite(*p.h))) return "a coordinate that is not finite";
        if (p.name.empty()) return "a point without a name";
        if (!isStrictUtf8(p.name) || !isStrictUtf8(p.code)) return "a name that is not UTF-8";
        for (const FileDiagnostic& s : r.skipped)
            if (s.line == p.line) return "a line both read and skipped";
    }
    for (const FileDiagnostic& s : r.skipped)
        if (s.line <= 0 || s.text.empty()) return "a skipped line without its number or why";
    return "";
}

bool isAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool near(double a, double b, int decimals) {
    return std::fabs(a - b) <= 0.5 * std::pow(10.0, -decimals) * (1 + 1e-9) + std::fabs(a) * 1e-14;
}

std::string rewriteFault(const PointFileReading& first, PointFileOptions options, PointFormat format,
                         PointOrder order) {
    options.decimals = 9;
    std::ostringstream out;
    try {
        PointWriter writer(out, options);
        for (const PointRecord& p : first.points)
            writer.write(p);
    } catch (const EncodingError&) {
        return ""; // a name that the format's encoding cannot hold is refused, as it must be
    }
    const std::string written = out.str();
    // GBK bytes that happen to be strict UTF-8, or to begin as the UTF-8 byte order
    // mark does (锘 and the start of the next character), read as UTF-8: nothing in
    // such a file tells the two apart, so it is left out here.
    if ((options.encoding == Encoding::Gbk || format == PointFormat::CassDat) && !isAscii(written) &&
        (isStrictUtf8(written) || written.starts_with("\xEF\xBB\xBF")))
        return "";
    const PointFileReading again = readPoints(written, format, order, kFile);
    if (again.failure && !first.points.empty())
        return "the points written are refused: " + again.failure->text;
    if (!again.skipped.empty()) return "a point written is not read back: " + again.skipped.front().text;
    if (again.points.size() != first.points.size()) return "the points written read back as another number";
    const bool withHeight =
        order == PointOrder::PNEZD || order == PointOrder::PENZD || format != PointFormat::Controller;
    const bool withCode = withHeight;
    for (std::size_t i = 0; i < first.points.size(); ++i) {
        const PointRecord &a = first.points[i], &b = again.points[i];
        if (a.name != b.name) return "a name reads back otherwise";
        if (withCode && a.code != b.code) return "a code reads back otherwise";
        if (!near(a.x, b.x, 9) || !near(a.y, b.y, 9)) return "a coordinate reads back otherwise";
        if (withHeight && (a.h.has_value() != b.h.has_value() || (a.h && !near(*a.h, *b.h, 9))))
            return "a height reads back otherwise";
    }
    return "";
}

} // namespace

std::string routeCsvFault(std::string_view bytes) {
    const DecodedText decoded = decodeText(bytes);
    if (!isStrictUtf8(decoded.text)) return "decoding gives text that is not UTF-8";
    for (const std::string& fault :
         {tableFault("JD table", readJdCsvBytes(bytes, kFile), readJdCsvBytes, jdCsv),
          tableFault("element table", readElementCsvBytes(bytes, kFile), readElementCsvBytes, elementCsv),
          tableFault("profile table", readProfileCsvBytes(bytes, kFile), readProfileCsvBytes, profileCsv),
          tableFault("section table", readSectionCsvBytes(bytes, kFile), readSectionCsvBytes, sectionCsv),
          tableFault("equation table", readEquationCsvBytes(bytes, kFile), readEquationCsvBytes,
                     equationCsv)})
        if (!fault.empty()) return fault;
    return "";
}

std::string pointFileFault(std::string_view bytes) {
    struct Case {
        PointFormat format;
        PointOrder order;
    };
    const Case cases[] = {
        {PointFormat::CassDat, PointOrder::PNEZD},    {PointFormat::SpreadsheetCsv, PointOrder::PNEZD},
        {PointFormat::Controller, PointOrder::PNEZD}, {PointFormat::Controller, PointOrder::PENZD},
        {PointFormat::Controller, PointOrder::PNE},   {PointFormat::Controller, PointOrder::PEN}};
    for (const Case& c : cases) {
        const PointFileReading r = readPoints(bytes, c.format, c.order, kFile);
        std::string fault = readingFault(r);
        if (fault.empty()) {
            const PointFileOptions same = c.format == PointFormat::CassDat ? cassDatFile()
                                          : c.format == PointFormat::SpreadsheetCsv
                                              ? spreadsheetCsvFile()
                                              : controllerFile(c.order, Separator::Comma, Encoding::Gbk);
            fault = rewriteFault(r, same, c.format, c.order);
        }
        if (fault.empty() && c.format == PointFormat::Controller)
            fault =
                rewriteFault(r, controllerFile(c.order, Separator::Comma, Encoding::Utf8), c.format, c.order);
        if (!fault.empty())
            return std::string(orderName(c.order)) + "/" + std::to_string(static_cast<int>(c.format)) + ": " +
                   fault;
    }
    return "";
}

} // namespace cheheng::exchange
