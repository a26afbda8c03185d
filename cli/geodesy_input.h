#pragma once
// What cheheng-route's coordinate commands share: the command line's options, the
// coordinate system they give, angles in the three forms, the input rows and point
// files, and where plane results go.
#include <cmath>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "exchange/point_file_output.h"
#include "exchange/point_files.h"
#include "geodesy/coordinate_system.h"
#include "geodesy/projection.h"

namespace cheheng::cli::geo {

// A command line that cannot be used: why, in Chinese.
struct Usage {
    std::string text;
};
// An input row that cannot be answered: why, in Chinese.
struct RowFault {
    std::string text;
};

// The options of one command: valued ones and flags, each at most once.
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

// Throws Usage for an option the commands do not know, one without its value, or
// one given twice.
Args parse(const std::vector<std::string>& args);

// Options' values (fallback where not given); throw Usage for a value they refuse.
double numberOption(const Args& a, const std::string& key, double fallback);
double angleOption(const std::string& key, const std::string& text);
// Comma-separated numbers of an option, exactly `count` of them; angles (decimal
// or DMS) at the places `angleAt` names.
std::vector<double> listOption(const Args& a, const std::string& key, std::size_t count,
                               const std::set<std::size_t>& angleAt = {});
geodesy::Ellipsoid ellipsoidOption(const Args& a);
// SYSTEM: --system ROUTE.xlsx, or the options (--ellipsoid, --meridian, ...), or the
// 坐标系 of --route where nothing else names one. --meridian auto leaves a 3° or 6°
// system whose meridian each point replaces (autoZone), y carrying the zone number.
geodesy::CoordinateSystem systemOption(const Args& a);
// TARGET of rezone: --to-system, or --to-meridian [--to-zone-width] on SYSTEM's rest.
geodesy::CoordinateSystem targetOption(const Args& a, const geodesy::CoordinateSystem& from);
bool autoZone(const Args& a);
// The system of the zone that holds longitude L; of the zone whose number y carries
// in front (throws geodesy::GeodesyError where y has none).
geodesy::CoordinateSystem zoneOfLongitude(geodesy::CoordinateSystem s, double longitude);
geodesy::CoordinateSystem zoneOfY(geodesy::CoordinateSystem s, double y);

// --angles: DMS (the default; decimal degrees read too), packed 度.分秒, decimal.
enum class AngleForm { Dms, Packed, Decimal };
AngleForm angleForm(const Args& a);
// Written to 0.00001″ (DMS, packed) or 1e-10° (decimal).
std::string angleText(double degrees, AngleForm form);
// Throw RowFault naming `what` for a field that does not read (a number, a coordinate
// or height, 10⁹ m or more).
double readAngle(const std::string& field, AngleForm form, const char* what);
double readNumber(const std::string& field, const char* what);

// Coordinates and heights with 4 decimals; a height not given as an empty field.
std::string coordinate(double v);
std::string heightText(const std::optional<double>& h);
// A CSV field, quoted where it holds a comma, a quote or a line break.
std::string csvField(const std::string& text);

// One input row: its fields (blanks around them left out), and its line.
struct Row {
    int line = 0;
    std::string name;
    std::vector<std::string> fields;
};

// The rows of `in`, one a line (ended as readLine says, a line past the limit told
// and left out), blank lines skipped; each row's fields without the
// name, whose count must be one of `counts`. A row has a name first where its
// first field is no number and the rest fit, or where only the rest fit ("点名,x,y,"
// for a point named by a number without a height). A row that cannot be answered
// (RowFault, geodesy::GeodesyError from `answer`) is told on `err` with its line and
// sets `status` to 1.
void eachRow(std::istream& in, std::ostream& err, int& status, const std::vector<std::size_t>& counts,
             const std::string& shape, const std::function<void(const Row&)>& answer);
// Plane points, from --points FILE [--points-format F] or the input rows
// "[name,]x,y[,h]"; throws Usage for a file that cannot be read.
void eachPlanePoint(const Args& a, std::istream& in, std::ostream& err, int& status,
                    const std::function<void(const exchange::PointRecord&)>& answer);
// The point-file format named by option `key`, or by the file's extension (.dat
// CASS, .csv spreadsheet CSV); throws Usage otherwise.
std::pair<exchange::PointFormat, exchange::PointOrder> pointFileFormat(const Args& a, const std::string& key,
                                                                       const std::string& file);

// Where plane results go: CSV rows on `out`, or a point file (-o FILE) written as
// the rows come, none held.
class PlaneOutput {
  public:
    PlaneOutput(const Args& a, std::ostream& out) : out_(out) {
        if (const auto file = a.get("-o")) {
            file_ = *file;
            const auto [format, order] = pointFileFormat(a, "--format", *file);
            exchange::PointFileOptions options;
            if (format == exchange::PointFormat::CassDat)
                options = exchange::cassDatFile();
            else if (format == exchange::PointFormat::SpreadsheetCsv)
                options = exchange::spreadsheetCsvFile();
            else
                options =
                    exchange::controllerFile(order, exchange::Separator::Comma, exchange::Encoding::Gbk);
            options.decimals = 4;
            output_ = std::make_unique<exchange::PointFileOutput>(file_, options);
        } else {
            if (a.has("--format")) throw Usage{"--format 须与 -o 一同给出"};
            out_ << "name,x,y,h,convergence,scale\n";
        }
    }
    // Throws geodesy::GeodesyError for a result no survey has (10⁹ m or more, or
    // not a number: a four-parameter scale or shift out of all proportion).
    void add(const exchange::PointRecord& p, double convergence, double scale, AngleForm form) {
        if (!(std::abs(p.x) < 1e9 && std::abs(p.y) < 1e9))
            throw geodesy::GeodesyError("换算得的坐标 x=" + plainNumber(p.x) + " y=" + plainNumber(p.y) +
                                        " 大得不合理（绝对值须小于 10 亿米），请检查参数");
        if (output_)
            output_->write(p);
        else
            out_ << csvField(p.name) << ',' << coordinate(p.x) << ',' << coordinate(p.y) << ','
                 << heightText(p.h) << ',' << angleText(convergence, form) << ',' << formatFixed(scale, 10)
                 << '\n';
    }
    int finish(std::ostream& err, int status) {
        if (!output_) return status;
        std::size_t count = 0;
        try {
            count = output_->finish();
        } catch (const std::exception& e) {
            err << "cheheng-route：" << e.what() << '\n';
            return 2;
        }
        out_ << "已写入 " << file_ << "（" << count << " 个点）\n";
        return status;
    }

  private:
    std::ostream& out_;
    std::string file_;
    std::unique_ptr<exchange::PointFileOutput> output_;
};

} // namespace cheheng::cli::geo
