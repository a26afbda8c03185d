/*
 * Reads what the coordinate commands work on: the words of the command line, the coordinate system
 * they describe, and the rows or point files with the points. parse sorts the words into flags and
 * values without interpreting them; the option functions then give a default for an absent option
 * and throw Usage for one that cannot be read. readAngle and readNumber throw RowFault instead,
 * which eachRow reports with the line number before it goes on. The zone functions at the end give
 * a single point its own system under --meridian auto.
 */
#include "geodesy_input.h"

#include <cmath>
#include <filesystem>
#include <istream>

#include "core/angle_text.h"
#include "exchange/csv.h"
#include "exchange/route_workbook.h"
#include "exchange/text_file.h"
#include "geodesy/projection.h"
#include "input_lines.h"

namespace cheheng::cli::geo {

using namespace geodesy;

namespace {
// One set serves all the commands. parse refuses a word in neither set, and a name in this one
// takes the following word as its value.
const std::set<std::string> kValued = {
    "--system",         "--ellipsoid", "--meridian",      "--zone-width", "--scale",       "--false-easting",
    "--false-northing", "--height",    "--local",         "--to-system",  "--to-meridian", "--to-zone-width",
    "--angles",         "--points",    "--points-format", "-o",           "--format",      "--params",
    "--convention",     "--route",     "--interval"};
const std::set<std::string> kFlags = {"--zone-in-y", "--inverse", "--solve"};
} // namespace

// args[0] is taken as the command's word without being checked here; at() throws on an empty list.
Args parse(const std::vector<std::string>& args) {
    Args a;
    a.command = args.at(0);
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& w = args[i];
        if (kFlags.count(w)) {
            a.flags.insert(w);
        } else if (kValued.count(w)) {
            if (i + 1 >= args.size()) throw Usage{"选项 " + w + " 后缺少值"};
            // A second value would leave it unclear which one holds, so it is refused. A repeated
            // flag says the same thing twice and passes.
            if (a.values.count(w)) throw Usage{"选项 " + w + " 给了两次"};
            // The next word is taken whatever it looks like, so “--height -20” gives −20, and the
            // increment keeps the loop from reading it as an option.
            a.values[w] = args[++i];
        } else {
            throw Usage{"不能识别的选项“" + w + "”"};
        }
    }
    return a;
}

// The fallback is for an absent option alone. Text that is no number throws, so a misspelt value
// does not quietly become the default.
double numberOption(const Args& a, const std::string& key, double fallback) {
    const auto v = a.get(key);
    if (!v) return fallback;
    if (const auto n = parseNumber(*v)) return *n;
    throw Usage{"选项 " + key + " 应为数，不能识别“" + *v + "”"};
}

double angleOption(const std::string& key, const std::string& text) {
    const AngleParse p = parseAngle(text);
    if (!p.degrees) throw Usage{"选项 " + key + "：" + p.error};
    return *p.degrees;
}

namespace {
int widthOption(const Args& a, const std::string& key, int fallback) {
    const auto v = a.get(key);
    if (!v) return fallback;
    // Compared as text, so “3.0” is refused, and stoi is given nothing but one of these three
    // digits.
    if (*v == "3" || *v == "6" || *v == "0") return std::stoi(*v);
    throw Usage{"选项 " + key + " 应为 3、6 或 0（任意带），不能识别“" + *v + "”"};
}
} // namespace

// Comma-separated numbers of an option (geodesy_input.h).
std::vector<double> listOption(const Args& a, const std::string& key, std::size_t count,
                               const std::set<std::size_t>& angleAt) {
    // The option must have been given, because the value is dereferenced without a test; callers
    // check that first. Indexes in `angleAt` count from 0.
    const std::string text = *a.get(key);
    exchange::CsvReader reader(text);
    exchange::CsvRecord r;
    reader.next(r);
    // The count must match exactly, so a forgotten item is told and does not shift the meaning of
    // those after it: “0,0,1” for x0,y0,θ,m is refused as 3 of 4.
    if (r.fields.size() != count)
        throw Usage{"选项 " + key + " 应有 " + std::to_string(count) + " 个以逗号分隔的数，却有 " +
                    std::to_string(r.fields.size()) + " 个"};
    std::vector<double> out;
    for (std::size_t i = 0; i < count; ++i) {
        if (angleAt.count(i)) {
            out.push_back(angleOption(key, r.fields[i]));
            continue;
        }
        const auto n = parseNumber(r.fields[i]);
        if (!n)
            throw Usage{"选项 " + key + " 的第 " + std::to_string(i + 1) + " 项不是数：“" + r.fields[i] +
                        "”"};
        out.push_back(*n);
    }
    return out;
}

Ellipsoid ellipsoidOption(const Args& a) {
    const auto v = a.get("--ellipsoid");
    // The default is whichever ellipsoid stands first in namedEllipsoids, so the order of that
    // list matters.
    if (!v) return namedEllipsoids().front();
    if (const auto e = ellipsoidByName(*v)) return *e;
    throw Usage{"选项 --ellipsoid 应为 CGCS2000、WGS84、北京54、西安80 或“a,1/f”，不能识别“" + *v + "”"};
}

namespace {
CoordinateSystem systemOfWorkbook(const std::string& key, const std::string& file) {
    const exchange::RouteRead read = exchange::readRouteWorkbook(file);
    if (read.tables.coordinateSystem) return *read.tables.coordinateSystem;
    std::string why;
    for (const exchange::FileDiagnostic& d : read.errors)
        if (d.sheet == "坐标系" || d.line == 0) why += "\n  " + exchange::describe(d);
    throw Usage{"选项 " + key + "：" + file + " 中没有可用的“坐标系”工作表" + why};
}
} // namespace

CoordinateSystem systemOption(const Args& a) {
    // Sources are tried in order: --system, then the workbook of --route if neither --meridian nor
    // --ellipsoid is given, then the single options. The workbook's system is taken whole, so
    // options that would alter it are refused, not ignored.
    if (const auto file = a.get("--system")) {
        for (const char* k : {"--ellipsoid", "--meridian", "--zone-width", "--scale", "--false-easting",
                              "--false-northing", "--zone-in-y", "--height", "--local"})
            if (a.has(k)) throw Usage{std::string("选项 --system 与 ") + k + " 不能同时给出"};
        return systemOfWorkbook("--system", *file);
    }
    // A route workbook given with --route brings its own system where nothing else does.
    if (const auto route = a.get("--route"); route && !a.has("--meridian") && !a.has("--ellipsoid"))
        return systemOfWorkbook("--route", *route);
    CoordinateSystem s;
    s.ellipsoid = ellipsoidOption(a);
    const auto meridian = a.get("--meridian");
    if (!meridian) throw Usage{"须用 --meridian 给出中央子午线（或用 --system 给出坐标系）"};
    // Read before the meridian because auto has to know the width: with width 0 there are no
    // numbered zones to choose from.
    s.zoneWidth = widthOption(a, "--zone-width", 3);
    if (*meridian == "auto") {
        // Each point in its own zone (bl2xy, xy2bl): y then carries the zone number.
        if (s.zoneWidth == 0 || a.has("--local"))
            throw Usage{"--meridian auto 只用于 3° 或 6° 带，且不能有局部网"};
        // 117 is 3 × 39 and also 6 × 20 − 3, so it suits either width.
        s.centralMeridian = 117; // a zone meridian of both widths, replaced point by point
        s.zoneInY = true;
    } else {
        s.centralMeridian = angleOption("--meridian", *meridian);
    }
    s.scale = numberOption(a, "--scale", 1);
    s.falseEasting = numberOption(a, "--false-easting", 500000);
    s.falseNorthing = numberOption(a, "--false-northing", 0);
    // Joined with the earlier value so that the true set by auto is not lost when the flag is
    // absent.
    s.zoneInY = s.zoneInY || a.flags.count("--zone-in-y") > 0;
    s.projectionHeight = numberOption(a, "--height", 0);
    if (a.has("--local")) {
        const std::vector<double> g = listOption(a, "--local", 4, {2});
        s.localGrid = LocalGrid{g[0], g[1], g[2], g[3]};
    }
    return s;
}

// With --to-system the target is that workbook's system and nothing of the source is kept. With
// --to-meridian it is a copy of the source, so the ellipsoid, scale, false origin and projection
// height carry over.
CoordinateSystem targetOption(const Args& a, const CoordinateSystem& from) {
    if (const auto file = a.get("--to-system")) return systemOfWorkbook("--to-system", *file);
    const auto meridian = a.get("--to-meridian");
    if (!meridian) throw Usage{"rezone 须用 --to-meridian 或 --to-system 给出目标坐标系"};
    CoordinateSystem s = from;
    // The local grid was laid on the source's plane and would be wrong on another meridian's, so
    // it is not carried over.
    s.localGrid.reset();
    s.centralMeridian = angleOption("--to-meridian", *meridian);
    s.zoneWidth = widthOption(a, "--to-zone-width", from.zoneWidth);
    // Width 0 has no zone numbers, so a source with them in y must not hand that on. This follows
    // the line above because the width may come from either system.
    if (s.zoneWidth == 0) s.zoneInY = false;
    return s;
}

AngleForm angleForm(const Args& a) {
    const auto v = a.get("--angles");
    if (!v || *v == "dms") return AngleForm::Dms;
    if (*v == "packed") return AngleForm::Packed;
    if (*v == "decimal") return AngleForm::Decimal;
    throw Usage{"选项 --angles 应为 dms、packed 或 decimal，不能识别“" + *v + "”"};
}

std::string angleText(double degrees, AngleForm form) {
    switch (form) {
    case AngleForm::Dms:
        return formatDms(degrees, 5);
    case AngleForm::Packed:
        return formatPackedDms(degrees, 5);
    case AngleForm::Decimal:
        break;
    }
    return formatFixed(degrees, 10);
}

double readAngle(const std::string& field, AngleForm form, const char* what) {
    // The form has to be told because the text cannot show it: 30.4525 is 30°45′25″ when packed
    // and 30.4525° otherwise.
    const AngleParse p = form == AngleForm::Packed ? parsePackedDms(field) : parseAngle(field);
    // parseAngle also takes degrees, minutes and seconds, so for Decimal the field must be a plain
    // number as well. If only that second test fails there is no parse error, and the message
    // below says so in its own words.
    if (p.degrees && (form != AngleForm::Decimal || parseNumber(field))) return *p.degrees;
    throw RowFault{std::string(what) + "“" + field + "”" +
                   (p.error.empty() ? "不是十进制度" : "：" + p.error)};
}

// Throws RowFault, which eachRow catches, so it belongs inside the function given to eachRow.
// `what` names the field in the message.
double readNumber(const std::string& field, const char* what) {
    const auto n = parseNumber(field);
    if (!n) throw RowFault{std::string(what) + "不是数：“" + field + "”"};
    // As the point files: no coordinate or height of a survey comes near 10⁹ m.
    if (std::abs(*n) >= 1e9)
        throw RowFault{std::string(what) + "“" + field + "”大得不合理（绝对值须小于 10 亿米）"};
    return *n;
}

std::string coordinate(double v) {
    return formatFixed(v, 4);
}

std::string csvField(const std::string& text) {
    // Text without a comma, quote or line break goes out unchanged. Otherwise it is quoted and its
    // quotes doubled: a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (const char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

namespace {
// The result is a view into the argument, so the text must outlive it. The second search cannot
// fail, since a character other than a blank or tab was found by the first.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}
} // namespace

namespace {
// The fields of a line: split at commas where it has one, else at blanks.
std::vector<std::string> fieldsOf(const std::string& line) {
    // A single comma decides for the whole line, so a name such as “BM 1” keeps its blank in “BM
    // 1,100,200” but would be split in a line without commas.
    const bool commas = line.find(',') != std::string::npos;
    exchange::CsvReader reader(line,
                               {commas ? exchange::Separator::Comma : exchange::Separator::Blanks, false});
    exchange::CsvRecord record;
    reader.next(record);
    // Blanks around a comma would otherwise stay in the fields. The trimmed view points into the
    // string being replaced, so it is copied before the assignment.
    for (std::string& f : record.fields)
        f = std::string(trimmed(f));
    return record.fields;
}
} // namespace

// The rows of `in`, one a line, blank lines skipped; each row's fields without the
// name, whose count must be one of `counts`. A row has a name first where its
// first field is no number and the rest fit, or where only the rest fit ("点名,x,y,"
// for a point named by a number without a height).
void eachRow(std::istream& in, std::ostream& err, int& status, const std::vector<std::size_t>& counts,
             const std::string& shape, const std::function<void(const Row&)>& answer) {
    eachInputLine(in, err, status, [&](int number, std::string_view line) {
        Row row{number, "", fieldsOf(std::string(line))};
        const auto fits = [&](std::size_t n) {
            for (const std::size_t c : counts)
                if (c == n) return true;
            return false;
        };
        // With counts 2 and 3, “A1,100,200” has the name A1, while “100,200,5” has none and 5 is
        // its third value. In “7,100,200,5” four fields do not fit but three do, so the second
        // branch takes 7 as the name.
        if (!row.fields.empty() && !parseNumber(row.fields[0]) && fits(row.fields.size() - 1)) {
            row.name = row.fields.front();
            row.fields.erase(row.fields.begin());
        } else if (!fits(row.fields.size()) && fits(row.fields.size() - 1)) {
            row.name = row.fields.front();
            row.fields.erase(row.fields.begin());
        }
        // The function runs inside the try, so a fault in reading or in reckoning ends one row.
        // Other exceptions, Usage among them, pass through. The status is set to 1 here and not
        // put back by later good rows.
        try {
            if (!fits(row.fields.size())) throw RowFault{"应为“" + shape + "”"};
            answer(row);
        } catch (const RowFault& e) {
            err << "第 " << number << " 行：" << e.text << '\n';
            status = 1;
        } catch (const GeodesyError& e) {
            err << "第 " << number << " 行：" << e.what() << '\n';
            status = 1;
        }
    });
}

// `key` is the option that names the format, so that the message points to the right one. A format
// given there wins over the file's extension.
std::pair<exchange::PointFormat, exchange::PointOrder> pointFileFormat(const Args& a, const std::string& key,
                                                                       const std::string& file) {
    using exchange::PointFormat;
    using exchange::PointOrder;
    std::string name;
    if (const auto f = a.get(key)) {
        name = *f;
    } else {
        // Only these two extensions tell a format, in all small or all capital letters. Otherwise
        // the name stays empty and the lookup below asks for the option.
        const std::string ext = exchange::pathText(exchange::pathFromText(file).extension());
        if (ext == ".dat" || ext == ".DAT") name = "cass";
        if (ext == ".csv" || ext == ".CSV") name = "csv";
    }
    // The last four share one file format and differ in the order of the fields, which the
    // extension cannot tell.
    static const std::map<std::string, std::pair<PointFormat, PointOrder>> kFormats = {
        {"cass", {PointFormat::CassDat, PointOrder::PNEZD}},
        {"csv", {PointFormat::SpreadsheetCsv, PointOrder::PNEZD}},
        {"pnezd", {PointFormat::Controller, PointOrder::PNEZD}},
        {"penzd", {PointFormat::Controller, PointOrder::PENZD}},
        {"pne", {PointFormat::Controller, PointOrder::PNE}},
        {"pen", {PointFormat::Controller, PointOrder::PEN}}};
    const auto it = kFormats.find(name);
    if (it == kFormats.end())
        throw Usage{"点文件“" + file + "”的格式" + (name.empty() ? "看不出" : "“" + name + "”不能识别") +
                    "：请用 " + key + " 给出 cass、csv、pnezd、penzd、pne 或 pen"};
    return it->second;
}

// Plane points, from --points or the input rows "[name,]x,y[,h]".
void eachPlanePoint(const Args& a, std::istream& in, std::ostream& err, int& status,
                    const std::function<void(const exchange::PointRecord&)>& answer) {
    // With --points standard input is not read. A file that fails as a whole throws Usage; a
    // skipped line sets status 1, while a note is told and leaves the status alone.
    if (const auto file = a.get("--points")) {
        const auto [format, order] = pointFileFormat(a, "--points-format", *file);
        const exchange::PointFileReading read = exchange::readPointFile(*file, format, order);
        if (read.failure) throw Usage{exchange::describe(*read.failure)};
        for (const exchange::FileDiagnostic& d : read.notes)
            err << "注意：" << exchange::describe(d) << '\n';
        for (const exchange::FileDiagnostic& d : read.skipped) {
            err << exchange::describe(d) << '\n';
            status = 1;
        }
        for (const exchange::PointRecord& p : read.points) {
            // Only GeodesyError is caught here, so `answer` must not throw RowFault, which would
            // leave the loop when the points come from a file. For input rows eachRow catches
            // both.
            try {
                answer(p);
            } catch (const GeodesyError& e) {
                err << *file << " 第" << p.line << "行：" << e.what() << '\n';
                status = 1;
            }
        }
        return;
    }
    eachRow(in, err, status, {2, 3}, "[点名,]x,y[,H]", [&](const Row& r) {
        exchange::PointRecord p;
        p.name = r.name;
        p.x = readNumber(r.fields[0], "x");
        p.y = readNumber(r.fields[1], "y");
        if (r.fields.size() == 3 && !r.fields[2].empty()) p.h = readNumber(r.fields[2], "H");
        p.line = r.line;
        answer(p);
    });
}

// An unknown height gives an empty field, which a reader can tell from a height of 0.0000.
std::string heightText(const std::optional<double>& h) {
    return h ? coordinate(*h) : std::string();
}

bool autoZone(const Args& a) {
    // An absent option compares unequal to “auto”, so no test for its presence is needed.
    return a.get("--meridian") == std::optional<std::string>("auto");
}

// The system of a point's own zone: the zone holding longitude L.
CoordinateSystem zoneOfLongitude(CoordinateSystem s, double longitude) {
    // Works on its own copy, so the caller's system stays as it was for the next point. In 3°
    // zones a longitude of 116.4° gives the meridian 117°.
    s.centralMeridian = zoneMeridian(longitude, s.zoneWidth);
    return s;
}

// The system of the zone whose number y carries in front (zone·10⁶ + y).
CoordinateSystem zoneOfY(CoordinateSystem s, double y) {
    // The millions of y are the zone number: 39500000 gives 39, and 3 × 39 = 117° for 3° zones;
    // 20500000 gives 20, and 6 × 20 − 3 = 117° for 6° zones. Any width but 3 is reckoned as 6,
    // which holds because systemOption refuses auto with width 0.
    const double zone = std::floor(y / 1e6);
    const double meridian = s.zoneWidth == 3 ? 3 * zone : 6 * zone - 3;
    // A plain y such as 500000 gives zone 0 and is refused, as is a number past the last meridian:
    // zone 61 of 3° would be 183°. GeodesyError makes this the fault of one point.
    if (zone < 1 || meridian > 180) throw GeodesyError("y=" + coordinate(y) + " 前没有带号");
    s.centralMeridian = meridian;
    return s;
}

} // namespace cheheng::cli::geo
