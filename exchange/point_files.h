#pragma once
// Point files: stake points out to CASS, total stations, GNSS controllers and
// spreadsheets, surveyed points in from them.
//
// The formats (x is the northing, y the easting, as everywhere in the program):
// - CASS .dat: one point a line, "name,code,Y,X,H" (east before north), the code
//   often empty ("1,,408261.305,2815193.253,4.952"); ASCII commas; GBK, CR LF, no
//   byte order mark (a BOM would glue itself to the first name). No count line is
//   written; one on the first line (a whole number alone, as CASS exports it) is
//   skipped on reading.
// - Spreadsheet CSV: a header "点名,编码,X,Y,H", then one point a line; UTF-8 with a
//   byte order mark (which makes Excel read UTF-8), CR LF. Read by its header, in
//   any column order (names known: 点名, 点号, 名称, name, P; 编码, 代码, code, D,
//   描述; X, N, 北坐标; Y, E, 东坐标; H, Z, 高程, 高程H).
// - Controller text: P (name), N (x), E (y), Z (height), D (code) in the order
//   PNEZD, PENZD, PNE or PEN, separated by commas or by blanks; GBK or UTF-8 (no
//   BOM), CR LF. Some controllers refuse names that are not ASCII: the naming
//   helper below makes ASCII names.
// Numbers are written with `decimals` decimals (formatFixed: half away from zero);
// a missing height is an empty field (left out at the end of a blank-separated
// line). A field holding the separator or a quote is quoted as CSV quotes it.
//
// Reading detects the encoding (byte order mark, else strict UTF-8, else GBK) and
// the separator (commas where any line holds one, else blanks). Each line is one
// point; a line that cannot be read (too few fields, a coordinate that is not a
// number, bytes the encoding cannot read, a quote left open) is reported with its
// number and why, and the other lines are kept. Blank lines are skipped.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "csv.h"
#include "file_diagnostic.h"
#include "route/tables.h"
#include "text_encoding.h"

namespace cheheng::exchange {

struct PointRecord {
    std::string name;
    std::string code;
    double x = 0; // northing
    double y = 0; // easting
    std::optional<double> h;
    int line = 0; // read: its line in the file
};

enum class PointFormat { CassDat, SpreadsheetCsv, Controller };
enum class PointOrder { PNEZD, PENZD, PNE, PEN };

// The order's name as written: "PNEZD", ...
std::string_view orderName(PointOrder order);

struct PointFileOptions {
    PointFormat format = PointFormat::CassDat;
    // Controller text only; CASS .dat and spreadsheet CSV have theirs fixed.
    PointOrder order = PointOrder::PNEZD;
    Separator separator = Separator::Comma;
    Encoding encoding = Encoding::Gbk; // Gbk or Utf8
    int decimals = 3;                  // of coordinates and heights, 0 to 9
};

PointFileOptions cassDatFile();
PointFileOptions spreadsheetCsvFile();
PointFileOptions controllerFile(PointOrder order, Separator separator, Encoding encoding);

// A point file that cannot be written: a name or code GBK cannot hold (an
// EncodingError, whose message names the point and the character), a name or code
// with a line break, a coordinate or height that is not finite. The message is
// Chinese and names the point.
class PointFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Writes points one by one, as they come: nothing is held but the line under way.
// The byte order mark and the header (spreadsheet CSV) go out at construction.
// Throws PointFileError or EncodingError for a point that cannot be written, before
// any byte of its line reaches the stream.
class PointWriter {
  public:
    PointWriter(std::ostream& out, const PointFileOptions& options);
    void write(const PointRecord& point);
    std::size_t count() const { return count_; }

  private:
    std::ostream& out_;
    PointFileOptions options_;
    std::size_t count_ = 0;
};

// Writes a point file from `next`, called until it returns false, each call
// filling the point it is given. The file is written beside its place and put there
// when whole (text_file.h): a point that cannot be written leaves the old file as
// it was. Returns the number of points; throws as PointWriter and for a disk that
// fails (std::runtime_error).
std::size_t writePointFile(const std::filesystem::path& path, const PointFileOptions& options,
                           const std::function<bool(PointRecord&)>& next);

struct PointFileReading {
    std::vector<PointRecord> points;       // in the file's order, each with its line
    std::vector<FileDiagnostic> skipped;   // each line not read, with why
    std::optional<FileDiagnostic> failure; // the file as a whole not read (points empty)
    Encoding encoding = Encoding::Utf8;
    Separator separator = Separator::Comma;
    bool countLine = false; // a CASS count line was skipped
    // What the user should know that did not stop a point (an encoding taken by
    // the format's convention where the bytes read both ways).
    std::vector<FileDiagnostic> notes;
};

// Reads a point file in the format (and, for controller text, the order) given;
// encoding and separator are found by reading. `file` names it in the diagnostics.
PointFileReading readPoints(std::string_view bytes, PointFormat format, PointOrder order,
                            const std::string& file);
PointFileReading readPointFile(const std::filesystem::path& path, PointFormat format,
                               PointOrder order = PointOrder::PNEZD);

// ---- Names of stake points ----------------------------------------------------------

// An ASCII name for a stake: the shown station in K-notation to the millimetre,
// trailing zeros of the metres left out ("K0+600", "K0+612.35", "K0-050"), with "#"
// and the zone where given ("K1+040#2"), then for a side stake "-L" or "-R" and the
// offset's size, trailing zeros left out ("K0+600-L10", "K0+600-R7.5"). An offset
// that rounds to 0 at the millimetre adds nothing.
std::string stakePointName(route::StationValue station, double offset = 0);

// The code field of a key point: its tag where the name is one a plan gives (ZH,
// HY, QZ, YH, HZ, ZY, YZ, and GQ, BP, EP), empty for any other name.
std::string keyPointCode(std::string_view keyPointName);

} // namespace cheheng::exchange
