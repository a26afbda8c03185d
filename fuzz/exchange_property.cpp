/*
 * Feeds arbitrary bytes to the route CSV, route workbook and point file readers and checks what
 * comes back. Each check returns an empty string when all holds, or a description of the first
 * fault found. Input that a reader refuses is no fault as long as its diagnostics are well formed.
 * What is accepted must hold finite values on rising lines, and must survive being written and
 * read again. Row comparisons are exact, while point coordinates are compared within the rounding
 * of the decimals written.
 */
#include "exchange_property.h"

#include <cmath>
#include <sstream>
#include <variant>

#include "exchange/point_files.h"
#include "exchange/route_csv.h"
#include "exchange/route_workbook.h"
#include "exchange/text_encoding.h"
#include "record/xlsx_package.h"
#include "record/xlsx_workbook.h"
#include "route/route.h"

namespace cheheng::exchange {
namespace {

// The CSV and point readers are handed this name, and diagnosticsFault expects it back in each
// diagnostic.
constexpr const char* kFile = "fuzz.csv";

template <class T> std::string diagnosticsFault(const Read<T>& read) {
    // A table counts as read exactly when there are no errors; warnings may accompany either
    // outcome.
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

// The `same` overloads compare doubles with ==, so a value must come back from its written form
// bit for bit, save that 0 equals -0. A NaN would differ from itself, which is why the callers
// test for finite values first. The row's line is left out, since a table written anew may place
// its rows on other lines.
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
    // A station that is absent is accepted; only one that is present must be finite.
    return finite(r.point.x) && finite(r.point.y) && (!r.station || finite(r.station->value)) &&
           finite(r.radius) && finite(r.ls1) && finite(r.ls2);
}
bool finiteRow(const route::ElementRow& r) {
    // A radius must be positive, and kStraightRadius passes whether or not it is finite, so a
    // plain finite() test would not do here.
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

// The rows of a table: finite, with rising lines.
template <class Row> std::string rowsFault(const std::vector<Row>& rows) {
    // A line fault takes precedence; the loop then keeps the first fault it meets and leaves later
    // rows untested.
    std::string fault = linesFault(rows);
    for (const auto& row : rows)
        if (fault.empty() && !finiteRow(row)) fault = "a value that is not finite";
    return fault;
}

// Rows are matched by position, and the number reported counts from 1 within the table, not within
// the file. The size test comes first because the loop indexes `b` by the length of `a`.
template <class Row>
std::string rowsDifference(const char* name, const std::vector<Row>& a, const std::vector<Row>& b) {
    if (a.size() != b.size()) return std::string(name) + " with another number of rows";
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i])) return std::string(name) + " row " + std::to_string(i + 1) + " differs";
    return "";
}

// Checks one CSV table end to end: diagnostics first, then the rows, then a round trip through
// `write` and `reread`. The reader is passed twice by the caller, once as its result on the raw
// input and once as the function to run on the rewritten bytes. Row checks come before the round
// trip because rowsDifference relies on finite values.
template <class T, class Write>
std::string tableFault(const char* name, const Read<T>& read,
                       Read<T> (*reread)(std::string_view, const std::string&), Write write) {
    std::string fault = diagnosticsFault(read);
    // A refused table has no value to look at, so it passes once its diagnostics do.
    if (fault.empty() && read.ok()) {
        const auto& rows = read.value->rows;
        fault = rowsFault(rows);
        if (fault.empty()) {
            const Read<T> again = reread(write(*read.value), kFile);
            if (!again.ok()) {
                fault = "the table written does not read back: " +
                        (again.errors.empty() ? std::string() : describe(again.errors.front()));
            } else {
                fault = rowsDifference("the table read back", rows, again.value->rows);
            }
        }
    }
    return fault.empty() ? fault : std::string(name) + ": " + fault;
}

// ---- Point files ----------------------------------------------------------------------

std::string readingFault(const PointFileReading& r) {
    // A failure concerns the whole file and must leave no points behind; skipped lines are
    // reported separately and may stand beside points.
    if (r.failure && !r.points.empty()) return "a file refused as a whole keeps points";
    int last = 0;
    for (const PointRecord& p : r.points) {
        if (p.line <= last) return "points whose lines do not rise";
        last = p.line;
        if (!finite(p.x) || !finite(p.y) || (p.h && !finite(*p.h))) return "a coordinate that is not finite";
        if (p.name.empty()) return "a point without a name";
        if (!isStrictUtf8(p.name) || !isStrictUtf8(p.code)) return "a name that is not UTF-8";
        // A line has one outcome: it gives a point or it is reported as skipped, never both.
        for (const FileDiagnostic& s : r.skipped)
            if (s.line == p.line) return "a line both read and skipped";
    }
    for (const FileDiagnostic& s : r.skipped)
        if (s.line <= 0 || s.text.empty()) return "a skipped line without its number or why";
    return "";
}

// Bytes below 0x80 mean the same in GBK and UTF-8, so rewriteFault can keep pure ASCII output in
// its round trip.
bool isAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Allows half a unit of the last decimal written, with a hair more for the arithmetic, plus a
// share relative to `a` for the limited precision of large doubles. With 9 decimals the first part
// is 5e-10; at a = 500000 the second adds 5e-9.
bool near(double a, double b, int decimals) {
    return std::fabs(a - b) <= 0.5 * std::pow(10.0, -decimals) * (1 + 1e-9) + std::fabs(a) * 1e-14;
}

// Writes the points that were read, reads them back and compares them by position. `options` is
// taken by value, so changing the decimals here does not reach the caller.
std::string rewriteFault(const PointFileReading& first, PointFileOptions options, PointFormat format,
                         PointOrder order) {
    // Must agree with the 9 passed to `near` below, or the tolerance would not fit what was
    // written.
    options.decimals = 9;
    std::ostringstream out;
    try {
        PointWriter writer(out, options);
        for (const PointRecord& p : first.points)
            writer.write(p);
    } catch (const EncodingError&) {
        // One such name ends the check for the whole file in this encoding, including the points
        // that could have been written.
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
    // With no points to write, a refusal of the output is accepted.
    if (again.failure && !first.points.empty())
        return "the points written are refused: " + again.failure->text;
    if (!again.skipped.empty()) return "a point written is not read back: " + again.skipped.front().text;
    if (again.points.size() != first.points.size()) return "the points written read back as another number";
    // The controller orders PNE and PEN carry neither height nor code, so both are left out of the
    // comparison there. The other two formats are compared in full whatever the order.
    const bool withHeight =
        order == PointOrder::PNEZD || order == PointOrder::PENZD || format != PointFormat::Controller;
    const bool withCode = withHeight;
    for (std::size_t i = 0; i < first.points.size(); ++i) {
        const PointRecord &a = first.points[i], &b = again.points[i];
        if (a.name != b.name) return "a name reads back otherwise";
        if (withCode && a.code != b.code) return "a code reads back otherwise";
        if (!near(a.x, b.x, 9) || !near(a.y, b.y, 9)) return "a coordinate reads back otherwise";
        // Presence is compared before value: a missing height must stay missing and not come back
        // as 0.
        if (withHeight && (a.h.has_value() != b.h.has_value() || (a.h && !near(*a.h, *b.h, 9))))
            return "a height reads back otherwise";
    }
    return "";
}

// Every table of a route: finite, rising lines.
std::string routeTablesFault(const route::RouteTables& t) {
    // The plan is a variant, and std::visit picks the rowsFault for the kind of row it holds. Its
    // fault is reported ahead of those of the other tables.
    std::string fault = std::visit([](const auto& plan) { return rowsFault(plan.rows); }, t.plan);
    for (const std::string& f :
         {rowsFault(t.profile.rows), rowsFault(t.sections.rows), rowsFault(t.equations.rows)})
        if (fault.empty()) fault = f;
    return fault;
}

} // namespace

// Compares the plan first, then profile, cross-sections and station equations, and reports the
// first difference in that order.
std::string tablesDifference(const route::RouteTables& a, const route::RouteTables& b) {
    // Both plans must hold the same alternative, since std::get on `b` below would throw for
    // another kind.
    if (a.plan.index() != b.plan.index()) return "plans of other kinds";
    std::string fault = std::holds_alternative<route::JdTable>(a.plan)
                            ? rowsDifference("JD table", std::get<route::JdTable>(a.plan).rows,
                                             std::get<route::JdTable>(b.plan).rows)
                            : rowsDifference("element table", std::get<route::ElementTable>(a.plan).rows,
                                             std::get<route::ElementTable>(b.plan).rows);
    for (const std::string& f : {rowsDifference("profile", a.profile.rows, b.profile.rows),
                                 rowsDifference("cross-section", a.sections.rows, b.sections.rows),
                                 rowsDifference("station equations", a.equations.rows, b.equations.rows)})
        if (fault.empty()) fault = f;
    return fault;
}

// Builds a workbook whose one interesting sheet is raw input, so that mutated bytes reach the
// sheet parser without having to form a valid ZIP archive first. Input that is empty or starts
// with "PK" goes through unchanged, which leaves the package layer open to arbitrary bytes too.
std::string routeWorkbookOf(std::string_view bytes) {
    if (bytes.empty() || bytes.starts_with("PK")) return std::string(bytes);
    static constexpr const char* sheets[] = {"交点", "线元", "竖曲线", "横断面", "断链"};
    // The first byte picks the sheet and the rest becomes its XML. "B" is 66, and 66 % 5 = 1 picks
    // 线元; "C" is 67 and picks 竖曲线.
    const std::size_t chosen = static_cast<unsigned char>(bytes[0]) % std::size(sheets);
    XlsxWriter writer;
    const auto text = [](const char* t) { return XlsxCell::ofText(t); };
    const auto number = [](double v) { return XlsxCell::ofNumber(v); };
    // The first two sheets are themselves plans. The other three need one beside them, or the
    // route would have no plan for them to belong to.
    if (chosen >= 2) {
        // A JD table that builds: the circle of R 300 through 43°36′.
        writer.startSheet("交点");
        const std::vector<std::vector<XlsxCell>> jd = {
            {text("交点号"), text("X"), text("Y"), text("桩号"), text("R"), text("Ls1"), text("Ls2")},
            {text("BP"), number(0), number(0), number(4119.99)},
            {text("JD1"), number(1000), number(0), {}, number(300), number(0), number(0)},
            {text("EP"), number(1724.171861), number(689.619544)}};
        for (const auto& row : jd)
            writer.addRow(row);
    }
    // Left without rows, because the part behind this sheet is replaced as a whole below.
    writer.startSheet(sheets[chosen]);
    // Comes after the chosen sheet so that it does not shift that sheet's part number.
    writer.startSheet("词");
    // The words of the tables' cells, for the sheet's shared strings to refer to.
    for (const char* word : {"交点号",     "X",          "Y",          "桩号",        "R",
                             "Ls1",        "Ls2",        "Ls",         "起点桩号",    "方位角",
                             "长度",       "起点半径",   "终点半径",   "转向",        "高程",
                             "竖曲线类型", "左宽",       "左横坡",     "右宽",        "右横坡",
                             "左填方坡率", "左挖方坡率", "右填方坡率", "右挖方坡率",  "断前桩号",
                             "断后桩号",   "BP",         "JD1",        "EP",          "∞",
                             "左",         "右",         "圆",         "抛物线",      "K0+000",
                             "K1+040#2",   "1:1.5",      "2%",         "30°15′23.5″", "方位角(度.分秒)"}) {
        const XlsxCell row[] = {text(word)};
        writer.addRow(row);
    }
    const ZipPackage package(writer.finish());
    // Counts the sheets started above: the chosen one is second when the JD table was put before
    // it, and first otherwise.
    const std::string part = "xl/worksheets/sheet" + std::to_string(chosen >= 2 ? 2 : 1) + ".xml";
    // `bytes` is not empty here, so substr(1) is valid; a single byte of input gives an empty
    // part.
    return package.rewrite({{part, std::string(bytes.substr(1))}});
}

// Runs one input through the workbook reader, the writer, the reader again and the road model. It
// repeats the diagnostic checks of diagnosticsFault because the result covers several tables at
// once and carries its own file name.
std::string routeWorkbookFault(std::string_view bytes) {
    constexpr const char* file = "fuzz.xlsx";
    const RouteRead r = readRouteWorkbookBytes(routeWorkbookOf(bytes), file);
    for (const auto* list : {&r.errors, &r.warnings})
        for (const FileDiagnostic& d : *list) {
            if (d.file != file) return "a diagnostic without its file";
            if (d.text.empty()) return "a diagnostic that says nothing";
            if (!isStrictUtf8(describe(d))) return "a diagnostic that is not UTF-8";
        }
    // A refused workbook ends here without fault; from this line on the tables are complete enough
    // to check and write.
    if (!r.ok()) return "";
    if (std::string fault = routeTablesFault(r.tables); !fault.empty()) return fault;
    const RouteRead again = readRouteWorkbookBytes(routeWorkbook(r.tables), file);
    if (!again.ok()) return "the workbook written does not read back: " + describe(again.errors.front());
    if (std::string fault = tablesDifference(r.tables, again.tables); !fault.empty())
        return "the workbook written reads back otherwise: " + fault;
    // Tables that read well may still not build. That is no fault here: only the text of the
    // resulting diagnostics is checked, after `place` has converted them for describe.
    const route::Built<route::Route> built = route::Route::build(r.tables);
    for (const route::Diagnostic& d : built.errors)
        if (!isStrictUtf8(describe(r.place(d)))) return "a diagnostic of the road model that is not UTF-8";
    return "";
}

// Gives the same bytes to all five table readers, whatever table they resemble. Most readers may
// refuse them; a fault arises only from bad diagnostics, bad rows or a failed round trip. The five
// checks all run before the loop picks the first fault.
std::string routeCsvFault(std::string_view bytes) {
    const DecodedText decoded = decodeText(bytes);
    // Holds for any input, since bytes that cannot be read stand in the text as U+FFFD.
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

// Reads the bytes under six pairs of format and order, and tests each reading by itself before
// writing it out again. The orders vary only for the controller format; the other two are read as
// PNEZD.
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
            // Picks writing options that match the format just read, so that readPoints can be
            // given the same format and order for the second reading.
            const PointFileOptions same = c.format == PointFormat::CassDat ? cassDatFile()
                                          : c.format == PointFormat::SpreadsheetCsv
                                              ? spreadsheetCsvFile()
                                              : controllerFile(c.order, Separator::Comma, Encoding::Gbk);
            fault = rewriteFault(r, same, c.format, c.order);
        }
        // The controller format is written a second time in UTF-8. This still exercises names that
        // GBK cannot hold, and files that the GBK pass left out as ambiguous.
        if (fault.empty() && c.format == PointFormat::Controller)
            fault =
                rewriteFault(r, controllerFile(c.order, Separator::Comma, Encoding::Utf8), c.format, c.order);
        // The prefix tells which case failed: the name of the order, then the format's number in
        // its enum.
        if (!fault.empty())
            return std::string(orderName(c.order)) + "/" + std::to_string(static_cast<int>(c.format)) + ": " +
                   fault;
    }
    return "";
}

} // namespace cheheng::exchange
