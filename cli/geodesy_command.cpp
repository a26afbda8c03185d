#include "geodesy_command.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <set>

#include "core/angle_text.h"
#include "core/number_text.h"
#include "exchange/csv.h"
#include "exchange/point_files.h"
#include "exchange/route_workbook.h"
#include "exchange/text_file.h"
#include "geodesy/distortion.h"
#include "geodesy/four_parameter.h"
#include "geodesy/projection.h"
#include "geodesy/seven_parameter.h"
#include "route/route.h"

namespace cheheng::cli {
namespace {

using namespace geodesy;

const char kHelp[] = R"(用法：cheheng-route 坐标系子命令 [坐标系] [选项]

坐标系子命令（不要线路）：
  bl2xy       高斯投影正算：从标准输入逐行读“[点名,]B,L[,H]”，输出 CSV：
              name,x,y,h,convergence,scale（子午线收敛角 γ、点比例 k）
  xy2bl       高斯投影反算：逐行读“[点名,]x,y[,H]”或用 --points 读点文件；
              输出 CSV：name,B,L,h,convergence,scale
  rezone      换带：x,y 由 坐标系 经 B,L 换到 目标坐标系；输出 name,x,y,h,convergence,scale
  ground      平面距离与地面距离：逐行读“x1,y1,H1,x2,y2,H2”（H 为大地高）；
              输出 CSV：line,grid,ground,cm_per_km,limit
  distortion  长度变形：逐行读“[点名,]x,y,H”或用 --points 读点文件（如逐桩坐标），
              或用 --route 路线.xlsx 沿线路中线每隔 --interval 米（默认 20）取点，
              高程取纵断面（没有时为 0），坐标系可取该工作簿的“坐标系”；
              输出 CSV：name,x,y,h,scale,factor,cm_per_km,limit，最大者写在标准错误
  four-param  四参数 x′ = x0 + m·(x·cos θ − y·sin θ)，y′ = y0 + m·(x·sin θ + y·cos θ)，
              θ 自北向东（顺时针）为正：--solve 由公共点“点名,x,y,x′,y′”（至少两个）
              按最小二乘求参数并列出各点残差；--params x0,y0,θ,m 换算点（--inverse 反向）
  seven-param 七参数（布尔莎）空间直角坐标转换，须用 --convention 指明旋转约定：
              --solve 由公共点“点名,X,Y,Z,X′,Y′,Z′”（至少三个）求参数和残差；
              --params tx,ty,tz,rx,ry,rz,ppm（米、角秒、ppm）换算“[点名,]X,Y,Z”
              （--inverse 反向）；每个结果都写明旋转约定
  geocentric  大地坐标与空间直角坐标：“[点名,]B,L,H” → name,X,Y,Z（--inverse 反向）

坐标系（坐标系子命令的选项）：
  --system 路线.xlsx       用路线工作簿的“坐标系”工作表
  --ellipsoid 椭球         CGCS2000（默认）、WGS84、北京54、西安80，或“a,1/f”
  --meridian 中央子午线    度，可写度分秒；须给出（用 --system 时不用）；auto：
                           bl2xy 按各点经度取其所在的带，xy2bl 按 y 前的带号
                           （两者的 y 前都有带号）
  --zone-width 带宽        3（默认）、6 或 0（任意带）
  --scale k0               中央子午线比例因子，默认 1
  --false-easting 东偏     默认 500000
  --false-northing 北偏    默认 0
  --zone-in-y              y 前加带号（带号×1000000）
  --height 投影面高        米，抵偿投影面或测区平均高，默认 0
  --local x0,y0,θ,m        其上另加四参数局部网
  --to-system 路线.xlsx    rezone 的目标坐标系；或用 --to-meridian 中央子午线、
  --to-zone-width 带宽     给出目标带（其余同 坐标系）
  --angles 形式            角度的输入输出形式：dms（默认，度分秒 30°45′25.44250″，
                           输入也可写十进制度）、packed（度.分秒 30.452544250）、
                           decimal（十进制度）
  --convention 约定        七参数旋转约定：pv（位置矢量，Position Vector）或
                           cf（坐标框架，Coordinate Frame），不给不算
  --solve、--params、--inverse  见 four-param、seven-param
  -o 文件 --format 格式    bl2xy、rezone、four-param 的结果写成点文件（cass、csv、
                           pnezd、penzd、pne、pen），默认 CSV 到标准输出
  输出：坐标 4 位小数，角度按 --angles，比例 10 位小数；限差 2.5 cm/km（1/40000）。
)";

struct Usage {
    std::string text;
};
struct RowFault {
    std::string text;
};

const std::set<std::string> kValued = {
    "--system",         "--ellipsoid", "--meridian",      "--zone-width", "--scale",       "--false-easting",
    "--false-northing", "--height",    "--local",         "--to-system",  "--to-meridian", "--to-zone-width",
    "--angles",         "--points",    "--points-format", "-o",           "--format",      "--params",
    "--convention",     "--route",     "--interval"};
const std::set<std::string> kFlags = {"--zone-in-y", "--inverse", "--solve"};
const std::set<std::string> kCommands = {"bl2xy",      "xy2bl",      "rezone",      "ground",
                                         "distortion", "four-param", "seven-param", "geocentric"};

struct Args {
    std::string command;
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
    bool has(const std::string& key) const { return values.count(key) || flags.count(key); }
    std::optional<std::string> get(const std::string& key) const {
        const auto it = values.find(key);
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
};

Args parse(const std::vector<std::string>& args) {
    Args a;
    a.command = args.at(0);
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& w = args[i];
        if (kFlags.count(w)) {
            a.flags.insert(w);
        } else if (kValued.count(w)) {
            if (i + 1 >= args.size()) throw Usage{"选项 " + w + " 后缺少值"};
            if (a.values.count(w)) throw Usage{"选项 " + w + " 给了两次"};
            a.values[w] = args[++i];
        } else {
            throw Usage{"不能识别的选项“" + w + "”"};
        }
    }
    return a;
}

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

int widthOption(const Args& a, const std::string& key, int fallback) {
    const auto v = a.get(key);
    if (!v) return fallback;
    if (*v == "3" || *v == "6" || *v == "0") return std::stoi(*v);
    throw Usage{"选项 " + key + " 应为 3、6 或 0（任意带），不能识别“" + *v + "”"};
}

// Comma-separated numbers of an option, exactly `count` of them; angles where
// `angleAt` says so.
std::vector<double> listOption(const Args& a, const std::string& key, std::size_t count,
                               const std::set<std::size_t>& angleAt = {}) {
    const std::string text = *a.get(key);
    exchange::CsvReader reader(text);
    exchange::CsvRecord r;
    reader.next(r);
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
    if (!v) return namedEllipsoids().front();
    if (const auto e = ellipsoidByName(*v)) return *e;
    throw Usage{"选项 --ellipsoid 应为 CGCS2000、WGS84、北京54、西安80 或“a,1/f”，不能识别“" + *v + "”"};
}

CoordinateSystem systemOfWorkbook(const std::string& key, const std::string& file) {
    const exchange::RouteRead read = exchange::readRouteWorkbook(file);
    if (read.tables.coordinateSystem) return *read.tables.coordinateSystem;
    std::string why;
    for (const exchange::FileDiagnostic& d : read.errors)
        if (d.sheet == "坐标系" || d.line == 0) why += "\n  " + exchange::describe(d);
    throw Usage{"选项 " + key + "：" + file + " 中没有可用的“坐标系”工作表" + why};
}

CoordinateSystem systemOption(const Args& a) {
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
    s.zoneWidth = widthOption(a, "--zone-width", 3);
    if (*meridian == "auto") {
        // Each point in its own zone (bl2xy, xy2bl): y then carries the zone number.
        if (s.zoneWidth == 0 || a.has("--local"))
            throw Usage{"--meridian auto 只用于 3° 或 6° 带，且不能有局部网"};
        s.centralMeridian = 117; // a zone meridian of both widths, replaced point by point
        s.zoneInY = true;
    } else {
        s.centralMeridian = angleOption("--meridian", *meridian);
    }
    s.scale = numberOption(a, "--scale", 1);
    s.falseEasting = numberOption(a, "--false-easting", 500000);
    s.falseNorthing = numberOption(a, "--false-northing", 0);
    s.zoneInY = s.zoneInY || a.flags.count("--zone-in-y") > 0;
    s.projectionHeight = numberOption(a, "--height", 0);
    if (a.has("--local")) {
        const std::vector<double> g = listOption(a, "--local", 4, {2});
        s.localGrid = LocalGrid{g[0], g[1], g[2], g[3]};
    }
    return s;
}

CoordinateSystem targetOption(const Args& a, const CoordinateSystem& from) {
    if (const auto file = a.get("--to-system")) return systemOfWorkbook("--to-system", *file);
    const auto meridian = a.get("--to-meridian");
    if (!meridian) throw Usage{"rezone 须用 --to-meridian 或 --to-system 给出目标坐标系"};
    CoordinateSystem s = from;
    s.localGrid.reset();
    s.centralMeridian = angleOption("--to-meridian", *meridian);
    s.zoneWidth = widthOption(a, "--to-zone-width", from.zoneWidth);
    if (s.zoneWidth == 0) s.zoneInY = false;
    return s;
}

enum class AngleForm { Dms, Packed, Decimal };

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
    const AngleParse p = form == AngleForm::Packed ? parsePackedDms(field) : parseAngle(field);
    if (p.degrees && (form != AngleForm::Decimal || parseNumber(field))) return *p.degrees;
    throw RowFault{std::string(what) + "“" + field + "”" +
                   (p.error.empty() ? "不是十进制度" : "：" + p.error)};
}

double readNumber(const std::string& field, const char* what) {
    if (const auto n = parseNumber(field)) return *n;
    throw RowFault{std::string(what) + "不是数：“" + field + "”"};
}

std::string coordinate(double v) {
    return formatFixed(v, 4);
}

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (const char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// One input row: its fields (blanks around them left out), and its line.
struct Row {
    int line = 0;
    std::string name;
    std::vector<std::string> fields;
};

// The fields of a line: split at commas where it has one, else at blanks.
std::vector<std::string> fieldsOf(const std::string& line) {
    const bool commas = line.find(',') != std::string::npos;
    exchange::CsvReader reader(line,
                               {commas ? exchange::Separator::Comma : exchange::Separator::Blanks, false});
    exchange::CsvRecord record;
    reader.next(record);
    for (std::string& f : record.fields)
        f = std::string(trimmed(f));
    return record.fields;
}

// The rows of `in`, one a line, blank lines skipped; each row's fields without the
// name, whose count must be one of `counts`. A row has a name first where its
// first field is no number and the rest fit, or where only the rest fit ("点名,x,y,"
// for a point named by a number without a height).
void eachRow(std::istream& in, std::ostream& err, int& status, const std::vector<std::size_t>& counts,
             const std::string& shape, const std::function<void(const Row&)>& answer) {
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (trimmed(line).empty()) continue;
        Row row{number, "", fieldsOf(line)};
        const auto fits = [&](std::size_t n) {
            for (const std::size_t c : counts)
                if (c == n) return true;
            return false;
        };
        if (!row.fields.empty() && !parseNumber(row.fields[0]) && fits(row.fields.size() - 1)) {
            row.name = row.fields.front();
            row.fields.erase(row.fields.begin());
        } else if (!fits(row.fields.size()) && fits(row.fields.size() - 1)) {
            row.name = row.fields.front();
            row.fields.erase(row.fields.begin());
        }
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
    }
}

std::pair<exchange::PointFormat, exchange::PointOrder> pointFileFormat(const Args& a, const std::string& key,
                                                                       const std::string& file) {
    using exchange::PointFormat;
    using exchange::PointOrder;
    std::string name;
    if (const auto f = a.get(key)) {
        name = *f;
    } else {
        const std::string ext = exchange::pathText(std::filesystem::path(file).extension());
        if (ext == ".dat" || ext == ".DAT") name = "cass";
        if (ext == ".csv" || ext == ".CSV") name = "csv";
    }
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
    if (const auto file = a.get("--points")) {
        const auto [format, order] = pointFileFormat(a, "--points-format", *file);
        const exchange::PointFileReading read = exchange::readPointFile(*file, format, order);
        if (read.failure) throw Usage{exchange::describe(*read.failure)};
        for (const exchange::FileDiagnostic& d : read.skipped) {
            err << exchange::describe(d) << '\n';
            status = 1;
        }
        for (const exchange::PointRecord& p : read.points) {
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

std::string heightText(const std::optional<double>& h) {
    return h ? coordinate(*h) : std::string();
}

// Where plane results go: CSV rows on `out`, or a point file (-o FILE).
class PlaneOutput {
  public:
    PlaneOutput(const Args& a, std::ostream& out) : out_(out) {
        if (const auto file = a.get("-o")) {
            file_ = *file;
            const auto [format, order] = pointFileFormat(a, "--format", *file);
            if (format == exchange::PointFormat::CassDat)
                options_ = exchange::cassDatFile();
            else if (format == exchange::PointFormat::SpreadsheetCsv)
                options_ = exchange::spreadsheetCsvFile();
            else
                options_ =
                    exchange::controllerFile(order, exchange::Separator::Comma, exchange::Encoding::Gbk);
            options_.decimals = 4;
        } else {
            if (a.has("--format")) throw Usage{"--format 须与 -o 一同给出"};
            out_ << "name,x,y,h,convergence,scale\n";
        }
    }
    void add(const exchange::PointRecord& p, double convergence, double scale, AngleForm form) {
        if (file_.empty())
            out_ << csvField(p.name) << ',' << coordinate(p.x) << ',' << coordinate(p.y) << ','
                 << heightText(p.h) << ',' << angleText(convergence, form) << ',' << formatFixed(scale, 10)
                 << '\n';
        else
            points_.push_back(p);
    }
    int finish(std::ostream& err, int status) {
        if (file_.empty()) return status;
        std::size_t i = 0;
        try {
            exchange::writePointFile(file_, options_, [&](exchange::PointRecord& p) {
                if (i == points_.size()) return false;
                p = points_[i++];
                return true;
            });
        } catch (const std::exception& e) {
            err << "cheheng-route：" << e.what() << '\n';
            return 2;
        }
        out_ << "已写入 " << file_ << "（" << points_.size() << " 个点）\n";
        return status;
    }

  private:
    std::ostream& out_;
    std::string file_;
    exchange::PointFileOptions options_;
    std::vector<exchange::PointRecord> points_;
};

bool autoZone(const Args& a) {
    return a.get("--meridian") == std::optional<std::string>("auto");
}

// The system of a point's own zone: the zone holding longitude L.
CoordinateSystem zoneOfLongitude(CoordinateSystem s, double longitude) {
    s.centralMeridian = zoneMeridian(longitude, s.zoneWidth);
    return s;
}

// The system of the zone whose number y carries in front (zone·10⁶ + y).
CoordinateSystem zoneOfY(CoordinateSystem s, double y) {
    const double zone = std::floor(y / 1e6);
    const double meridian = s.zoneWidth == 3 ? 3 * zone : 6 * zone - 3;
    if (zone < 1 || meridian > 180) throw GeodesyError("y=" + coordinate(y) + " 前没有带号");
    s.centralMeridian = meridian;
    return s;
}

int bl2xy(const Args& a, std::istream& in, std::ostream& out, std::ostream& err) {
    const CoordinateSystem system = systemOption(a);
    const Projection p(system);
    const bool each = autoZone(a);
    const AngleForm form = angleForm(a);
    PlaneOutput output(a, out);
    int status = 0;
    eachRow(in, err, status, {2, 3}, "[点名,]B,L[,H]", [&](const Row& r) {
        const Geographic g{readAngle(r.fields[0], form, "B"), readAngle(r.fields[1], form, "L")};
        const PlanePoint q =
            each ? Projection(zoneOfLongitude(system, g.longitude)).forward(g) : p.forward(g);
        exchange::PointRecord rec{r.name, "", q.x, q.y, std::nullopt, r.line};
        if (r.fields.size() == 3 && !r.fields[2].empty()) rec.h = readNumber(r.fields[2], "H");
        output.add(rec, q.convergence, q.scale, form);
    });
    return output.finish(err, status);
}

int xy2bl(const Args& a, std::istream& in, std::ostream& out, std::ostream& err) {
    const CoordinateSystem system = systemOption(a);
    const Projection p(system);
    const bool each = autoZone(a);
    const AngleForm form = angleForm(a);
    out << "name,B,L,h,convergence,scale\n";
    int status = 0;
    eachPlanePoint(a, in, err, status, [&](const exchange::PointRecord& q) {
        const GeographicPoint g =
            each ? Projection(zoneOfY(system, q.y)).inverse(q.x, q.y) : p.inverse(q.x, q.y);
        out << csvField(q.name) << ',' << angleText(g.position.latitude, form) << ','
            << angleText(g.position.longitude, form) << ',' << heightText(q.h) << ','
            << angleText(g.convergence, form) << ',' << formatFixed(g.scale, 10) << '\n';
    });
    return status;
}

int rezone(const Args& a, std::istream& in, std::ostream& out, std::ostream& err) {
    const CoordinateSystem fromSystem = systemOption(a);
    const Projection from(fromSystem), to(targetOption(a, fromSystem));
    const AngleForm form = angleForm(a);
    PlaneOutput output(a, out);
    int status = 0;
    eachPlanePoint(a, in, err, status, [&](const exchange::PointRecord& q) {
        const PlanePoint r = changeZone(from, to, q.x, q.y);
        exchange::PointRecord moved = q;
        moved.x = r.x;
        moved.y = r.y;
        output.add(moved, r.convergence, r.scale, form);
    });
    return output.finish(err, status);
}

int ground(const Args& a, std::istream& in, std::ostream& out, std::ostream& err) {
    const Projection p(systemOption(a));
    out << "line,grid,ground,cm_per_km,limit\n";
    int status = 0;
    eachRow(in, err, status, {6}, "x1,y1,H1,x2,y2,H2", [&](const Row& r) {
        double v[6];
        const char* names[] = {"x1", "y1", "H1", "x2", "y2", "H2"};
        for (int i = 0; i < 6; ++i)
            v[i] = readNumber(r.fields[static_cast<std::size_t>(i)], names[i]);
        const GroundDistance d = groundDistance(p, {v[0], v[1], v[2]}, {v[3], v[4], v[5]});
        out << (r.name.empty() ? std::to_string(r.line) : csvField(r.name)) << ',' << coordinate(d.grid)
            << ',' << coordinate(d.ground) << ',' << formatFixed(d.distortionCmPerKm, 2) << ','
            << (std::abs(d.distortionCmPerKm) <= kDistortionLimitCmPerKm ? "未超限" : "超限") << '\n';
    });
    return status;
}

// The distortion along a route workbook's centre line: a point every --interval
// metres (default 20) from the start and at the end, each at the profile's height
// (0 where the route has no profile there).
int routeDistortionRun(const Args& a, const Projection& p, std::ostream& out, std::ostream& err) {
    const std::string file = *a.get("--route");
    const exchange::RouteRead read = exchange::readRouteWorkbook(file);
    if (!read.ok()) {
        for (const exchange::FileDiagnostic& d : read.errors)
            err << exchange::describe(d) << '\n';
        return 2;
    }
    const route::Built<route::Route> built = route::Route::build(read.tables);
    if (!built.ok()) {
        for (const auto& d : built.errors)
            err << file << "：" << d.text << '\n';
        return 2;
    }
    const route::Route& r = *built.value;
    const double interval = numberOption(a, "--interval", 20);
    if (!(interval > 0)) throw Usage{"选项 --interval 须为正"};
    std::vector<GroundPoint> points;
    std::vector<std::string> names;
    const double start = r.plan().startDistance(), end = r.plan().endDistance();
    for (double d = start;; d += interval) {
        const double at = std::min(d, end);
        const route::RoutePoint q = r.at(at);
        points.push_back({q.plan.point.x, q.plan.point.y, q.centreElevation.value_or(0)});
        names.push_back(r.format(at));
        if (at >= end) break;
    }
    const RouteDistortion along = routeDistortion(p, points);
    out << "name,x,y,h,scale,factor,cm_per_km,limit\n";
    for (std::size_t i = 0; i < points.size(); ++i) {
        const GridFactor& f = along.points[i];
        out << names[i] << ',' << coordinate(points[i].x) << ',' << coordinate(points[i].y) << ','
            << coordinate(points[i].h) << ',' << formatFixed(f.pointScale, 10) << ','
            << formatFixed(f.factor, 10) << ',' << formatFixed(f.distortionCmPerKm, 2) << ','
            << (f.withinLimit() ? "未超限" : "超限") << '\n';
    }
    err << "最大长度变形：" << names[along.worst] << " "
        << formatFixed(along.points[along.worst].distortionCmPerKm, 2) << " cm/km；"
        << limitText(along.withinLimit()) << '\n';
    return 0;
}

int distortion(const Args& a, std::istream& in, std::ostream& out, std::ostream& err) {
    const Projection p(systemOption(a));
    if (a.has("--route")) return routeDistortionRun(a, p, out, err);
    out << "name,x,y,h,scale,factor,cm_per_km,limit\n";
    int status = 0;
    std::optional<std::pair<std::string, double>> worst;
    bool within = true;
    eachPlanePoint(a, in, err, status, [&](const exchange::PointRecord& q) {
        const GridFactor f = gridFactor(p, {q.x, q.y, q.h.value_or(0)});
        out << csvField(q.name) << ',' << coordinate(q.x) << ',' << coordinate(q.y) << ',' << heightText(q.h)
            << ',' << formatFixed(f.pointScale, 10) << ',' << formatFixed(f.factor, 10) << ','
            << formatFixed(f.distortionCmPerKm, 2) << ',' << (f.withinLimit() ? "未超限" : "超限") << '\n';
        within = within && f.withinLimit();
        if (!worst || std::abs(f.distortionCmPerKm) > std::abs(worst->second))
            worst = {q.name.empty() ? "第 " + std::to_string(q.line) + " 行" : q.name, f.distortionCmPerKm};
    });
    if (worst)
        err << "最大长度变形：" << worst->first << " " << formatFixed(worst->second, 2) << " cm/km；"
            << limitText(within) << '\n';
    return status;
}

int fourParam(const Args& a, std::istream& in, std::ostream& out, std::ostream& err) {
    int status = 0;
    if (a.flags.count("--solve")) {
        std::vector<CommonPoint2> points;
        eachRow(in, err, status, {4}, "点名,x,y,x′,y′", [&](const Row& r) {
            points.push_back({r.name.empty() ? std::to_string(r.line) : r.name,
                              {readNumber(r.fields[0], "x"), readNumber(r.fields[1], "y")},
                              {readNumber(r.fields[2], "x′"), readNumber(r.fields[3], "y′")}});
        });
        const FourParameterSolution s = solveFourParameter(points);
        const LocalGrid& g = s.parameters;
        out << "四参数：" << fourParameterForm() << '\n'
            << "x0=" << coordinate(g.x0) << ",y0=" << coordinate(g.y0) << ",θ=" << formatDms(g.rotationDeg, 5)
            << " (" << formatFixed(g.rotationDeg, 10) << "°),m=" << formatFixed(g.scale, 12) << " ("
            << formatFixed((g.scale - 1) * 1e6, 4) << " ppm)\n"
            << "公共点 " << points.size() << " 个，单位权中误差 σ=" << formatFixed(s.sigma, 4) << " m\n"
            << "name,vx,vy,v\n";
        for (const Residual2& r : s.residuals)
            out << csvField(r.name) << ',' << coordinate(r.vx) << ',' << coordinate(r.vy) << ','
                << coordinate(r.length()) << '\n';
        out << "--params " << plainNumber(g.x0) << ',' << plainNumber(g.y0) << ','
            << plainNumber(g.rotationDeg) << ',' << plainNumber(g.scale) << '\n';
        return status;
    }
    if (!a.get("--params")) throw Usage{"four-param 须给出 --solve 或 --params x0,y0,θ,m"};
    const std::vector<double> v = listOption(a, "--params", 4, {2});
    const LocalGrid g{v[0], v[1], v[2], v[3]};
    if (!(g.scale > 0)) throw Usage{"四参数的尺度 m 须为正"};
    const bool inverse = a.flags.count("--inverse") > 0;
    PlaneOutput output(a, out);
    eachPlanePoint(a, in, err, status, [&](const exchange::PointRecord& q) {
        const PlaneXY r = inverse ? invertFourParameter(g, {q.x, q.y}) : applyFourParameter(g, {q.x, q.y});
        exchange::PointRecord moved = q;
        moved.x = r.x;
        moved.y = r.y;
        output.add(moved, inverse ? -g.rotationDeg : g.rotationDeg, inverse ? 1 / g.scale : g.scale,
                   AngleForm::Dms);
    });
    return output.finish(err, status);
}

int sevenParam(const Args& a, std::istream& in, std::ostream& out, std::ostream& err) {
    const auto name = a.get("--convention");
    if (!name)
        throw Usage{
            "七参数须用 --convention 指明旋转约定：pv（位置矢量）或 cf（坐标框架）；两者旋转的符号相反，"
            "不能猜"};
    const auto convention = conventionByName(*name);
    if (!convention) throw Usage{"选项 --convention 应为 pv 或 cf，不能识别“" + *name + "”"};
    const std::string said = conventionName(*convention);
    int status = 0;
    if (a.flags.count("--solve")) {
        std::vector<CommonPoint3> points;
        eachRow(in, err, status, {6}, "点名,X,Y,Z,X′,Y′,Z′", [&](const Row& r) {
            double v[6];
            const char* names[] = {"X", "Y", "Z", "X′", "Y′", "Z′"};
            for (int i = 0; i < 6; ++i)
                v[i] = readNumber(r.fields[static_cast<std::size_t>(i)], names[i]);
            points.push_back(
                {r.name.empty() ? std::to_string(r.line) : r.name, {v[0], v[1], v[2]}, {v[3], v[4], v[5]}});
        });
        const SevenParameterSolution s = solveSevenParameter(points, *convention);
        const SevenParameters& q = s.parameters;
        out << "七参数（布尔莎）：X′ = T + (1 + s)·R·X，旋转约定 " << said << '\n'
            << "tx=" << coordinate(q.tx) << ",ty=" << coordinate(q.ty) << ",tz=" << coordinate(q.tz)
            << " m,rx=" << formatFixed(q.rx, 6) << ",ry=" << formatFixed(q.ry, 6)
            << ",rz=" << formatFixed(q.rz, 6) << "″,s=" << formatFixed(q.ppm, 6) << " ppm\n"
            << "公共点 " << points.size() << " 个，单位权中误差 σ=" << formatFixed(s.sigma, 4) << " m\n"
            << "name,vX,vY,vZ,v,convention\n";
        for (const Residual3& r : s.residuals)
            out << csvField(r.name) << ',' << coordinate(r.vx) << ',' << coordinate(r.vy) << ','
                << coordinate(r.vz) << ',' << coordinate(r.length()) << ',' << said << '\n';
        out << "--convention " << (*convention == RotationConvention::PositionVector ? "pv" : "cf")
            << " --params " << plainNumber(q.tx) << ',' << plainNumber(q.ty) << ',' << plainNumber(q.tz)
            << ',' << plainNumber(q.rx) << ',' << plainNumber(q.ry) << ',' << plainNumber(q.rz) << ','
            << plainNumber(q.ppm) << '\n';
        return status;
    }
    if (!a.get("--params")) throw Usage{"seven-param 须给出 --solve 或 --params tx,ty,tz,rx,ry,rz,ppm"};
    const std::vector<double> v = listOption(a, "--params", 7);
    const SevenParameters p{v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
    const bool inverse = a.flags.count("--inverse") > 0;
    out << "name,X,Y,Z,convention\n";
    eachRow(in, err, status, {3}, "[点名,]X,Y,Z", [&](const Row& r) {
        const Geocentric g{readNumber(r.fields[0], "X"), readNumber(r.fields[1], "Y"),
                           readNumber(r.fields[2], "Z")};
        const Geocentric t =
            inverse ? invertSevenParameter(p, *convention, g) : applySevenParameter(p, *convention, g);
        out << csvField(r.name) << ',' << coordinate(t.x) << ',' << coordinate(t.y) << ',' << coordinate(t.z)
            << ',' << said << '\n';
    });
    return status;
}

int geocentric(const Args& a, std::istream& in, std::ostream& out, std::ostream& err) {
    const Ellipsoid e = ellipsoidOption(a);
    CoordinateSystem check;
    check.ellipsoid = e;
    if (const std::string why = checkCoordinateSystem(check); !why.empty()) throw Usage{why};
    const AngleForm form = angleForm(a);
    int status = 0;
    if (a.flags.count("--inverse")) {
        out << "name,B,L,h\n";
        eachRow(in, err, status, {3}, "[点名,]X,Y,Z", [&](const Row& r) {
            const GeodeticPoint g =
                fromGeocentric(e, {readNumber(r.fields[0], "X"), readNumber(r.fields[1], "Y"),
                                   readNumber(r.fields[2], "Z")});
            out << csvField(r.name) << ',' << angleText(g.latitude, form) << ','
                << angleText(g.longitude, form) << ',' << coordinate(g.height) << '\n';
        });
        return status;
    }
    out << "name,X,Y,Z\n";
    eachRow(in, err, status, {3}, "[点名,]B,L,H", [&](const Row& r) {
        const double b = readAngle(r.fields[0], form, "B");
        if (std::abs(b) > 90) throw RowFault{"B 不在 −90°～90° 之内"};
        const Geocentric g =
            toGeocentric(e, b, readAngle(r.fields[1], form, "L"), readNumber(r.fields[2], "H"));
        out << csvField(r.name) << ',' << coordinate(g.x) << ',' << coordinate(g.y) << ',' << coordinate(g.z)
            << '\n';
    });
    return status;
}

} // namespace

bool isGeodesyCommand(const std::string& word) {
    return kCommands.count(word) > 0;
}

const char* geodesyHelp() {
    return kHelp;
}

int runGeodesy(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    for (const std::string& w : args)
        if (w == "--help") {
            out << kHelp;
            return 0;
        }
    try {
        const Args a = parse(args);
        if (a.command == "bl2xy") return bl2xy(a, in, out, err);
        if (a.command == "xy2bl") return xy2bl(a, in, out, err);
        if (a.command == "rezone") return rezone(a, in, out, err);
        if (a.command == "ground") return ground(a, in, out, err);
        if (a.command == "distortion") return distortion(a, in, out, err);
        if (a.command == "four-param") return fourParam(a, in, out, err);
        if (a.command == "seven-param") return sevenParam(a, in, out, err);
        return geocentric(a, in, out, err);
    } catch (const Usage& e) {
        err << "cheheng-route：" << e.text << "（用 --help 查看用法）\n";
    } catch (const GeodesyError& e) {
        err << "cheheng-route：" << e.what() << '\n';
    } catch (const std::exception& e) { // the library's own refusals, a disk that fails
        err << "cheheng-route：" << e.what() << '\n';
    }
    return 2;
}

} // namespace cheheng::cli
