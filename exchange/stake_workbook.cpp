#include "stake_workbook.h"

#include <cmath>
#include <ostream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "core/number_text.h"
#include "core/station_text.h"
#include "record/output_file.h"
#include "record/xlsx_workbook.h"
#include "text_file.h"

namespace cheheng::exchange {
namespace {

// The styles of the sheet's cells.
enum Style { Normal, Header, Length, Angle };

// The value as the stake table's CSV writes it, back as a number.
double rounded(double value, int decimals) {
    // Rounding goes through the decimal text, so 1.23456 at 4 places becomes the double nearest
    // 1.2346, the one the CSV's text stands for. A text that does not parse leaves the value as it
    // was.
    return parseNumber(formatFixed(value, decimals)).value_or(value);
}

constexpr std::size_t kCentreColumns = 5; // 桩号, X, Y, 高程, 方位角

std::vector<XlsxStyle> sheetStyles() {
    return {XlsxStyle{"", true}, XlsxStyle{"0.0000", false}, XlsxStyle{"0.000000", false}};
}

// A number as the stake table's CSV shows it, written once as that decimal text
// (its trailing zeros left out: the cell's format shows the decimals).
XlsxCell shownNumber(double value, int decimals, int style) {
    std::string text = formatFixed(value, decimals);
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return XlsxCell::ofNumberText(std::move(text), style);
}

} // namespace

struct StakeSheetWriter::Impl {
    XlsxWriter writer;
    bool edges = false;
    bool named = false;           // the edges of a template, by name
    std::size_t sides = 0;        // column groups of side stakes
    std::size_t groupColumns = 3; // X, Y, 高程; with edges 偏距 first
    int decimals = 3;
    std::vector<XlsxCell> row; // the station under way
    bool pending = false;
    std::size_t stations = 0;

    // Does nothing without an open row, so the first centre stake and a finish() on an empty list
    // add no blank row.
    void flush() {
        if (!pending) return;
        writer.addRow(row);
        pending = false;
        ++stations;
    }

    static XlsxCell length(std::optional<double> v) {
        return v && std::isfinite(*v) ? shownNumber(*v, 4, Length) : XlsxCell{};
    }

    explicit Impl(XlsxWriter w) : writer(std::move(w)) {}
    void start(const route::StakeListOptions& options, const std::vector<std::string>& edgeNames);
};

StakeSheetWriter::StakeSheetWriter(const route::StakeListOptions& options, std::vector<std::string> edgeNames)
    : impl_(std::make_unique<Impl>(XlsxWriter(XlsxText::Inline, sheetStyles()))) {
    impl_->start(options, edgeNames);
}

StakeSheetWriter::StakeSheetWriter(const route::StakeListOptions& options, ZipStream& file,
                                   std::vector<std::string> edgeNames)
    : impl_(std::make_unique<Impl>(XlsxWriter(file, XlsxText::Inline, sheetStyles()))) {
    impl_->start(options, edgeNames);
}

void StakeSheetWriter::Impl::start(const route::StakeListOptions& options,
                                   const std::vector<std::string>& edgeNames) {
    Impl& d = *this;
    d.edges = options.edges;
    d.named = d.edges && !edgeNames.empty();
    d.sides = d.named ? edgeNames.size() : d.edges ? 2 : options.offsets.size();
    d.groupColumns = d.edges ? 4 : 3;
    d.decimals = options.decimals;
    std::vector<XlsxCell> header;
    std::vector<double> widths;
    const auto column = [&](std::string name, double width) {
        header.push_back(XlsxCell::ofText(std::move(name), Header));
        widths.push_back(width);
    };
    column("桩号", 16);
    column("X", 14);
    column("Y", 14);
    column("高程", 10);
    column("方位角", 12);
    for (std::size_t s = 0; s < d.sides; ++s) {
        std::string label;
        if (d.edges) {
            label = d.named ? edgeNames[s] : s == 0 ? "左边缘" : "右边缘";
            column(label + " 偏距", 10);
        } else {
            const double offset = options.offsets[s];
            label = (offset < 0 ? "左" : "右") + plainNumber(rounded(std::fabs(offset), 3));
        }
        column(label + " X", 14);
        column(label + " Y", 14);
        column(label + " 高程", 10);
    }
    column("备注", 12);
    d.writer.startSheet(kStakeSheetName, {widths, 1});
    d.writer.addRow(header);
}

StakeSheetWriter::StakeSheetWriter(StakeSheetWriter&&) noexcept = default;
StakeSheetWriter& StakeSheetWriter::operator=(StakeSheetWriter&&) noexcept = default;
StakeSheetWriter::~StakeSheetWriter() = default;

void StakeSheetWriter::write(const route::StakeRow& stake) {
    Impl& d = *impl_;
    if (stake.centre()) {
        d.flush();
        d.row.assign(kCentreColumns + d.sides * d.groupColumns + 1, XlsxCell{});
        d.row[0] = XlsxCell::ofText(formatStation(stake.station.station, d.decimals));
        d.row[1] = Impl::length(stake.point.x);
        d.row[2] = Impl::length(stake.point.y);
        d.row[3] = Impl::length(stake.elevation);
        d.row[4] = std::isfinite(stake.azimuth) ? shownNumber(stake.azimuth, 6, Angle) : XlsxCell{};
        d.row.back() = XlsxCell::ofText(stake.station.tag);
        d.pending = true;
        return;
    }
    if (!d.pending) throw std::logic_error("stake sheet: a side stake before its station");
    // With edges, the side by the offset's sign (a side of width 0 gives none);
    // with offsets, the side stake's place in the list of offsets.
    // Named edges by their place.
    const std::size_t group = d.edges && !d.named ? (stake.offset < 0 ? 0 : 1) : stake.side - 1;
    if (group >= d.sides) throw std::logic_error("stake sheet: a side stake of no column");
    std::size_t at = kCentreColumns + group * d.groupColumns;
    if (d.edges) d.row[at++] = Impl::length(stake.offset);
    d.row[at++] = Impl::length(stake.point.x);
    d.row[at++] = Impl::length(stake.point.y);
    d.row[at] = Impl::length(stake.elevation);
}

std::size_t StakeSheetWriter::stations() const {
    return impl_->stations + (impl_->pending ? 1 : 0);
}

std::string StakeSheetWriter::finish() {
    impl_->flush();
    return impl_->writer.finish();
}

void requireStakeSheetFits(const route::StakeList& list) {
    const std::size_t rows = static_cast<std::size_t>(kSheetRowLimit) - 1; // below the header
    // The estimate is never less than the count, so only a list estimated past
    // the sheet is counted (without its geometry).
    if (list.estimatedRows() / list.stakesPerStation() <= rows) return;
    const std::size_t stations = list.countStations();
    if (stations <= rows) return;
    throw std::runtime_error("逐桩坐标表有 " + std::to_string(stations) + " 个桩号，一张工作表只能容纳 " +
                             std::to_string(rows) +
                             " 个（每个桩号一行）：请加大桩距或缩小范围，或改用 CSV、点文件格式");
}

std::size_t writeStakeWorkbook(const std::filesystem::path& file, route::StakeList& list) {
    requireStakeSheetFits(list);
    return writeStakeWorkbook(file, list.options(), list.edgeNames(),
                              [&](route::StakeRow& row) { return list.next(row); });
}

std::size_t writeStakeWorkbook(const std::filesystem::path& file, const route::StakeListOptions& options,
                               const std::vector<std::string>& edgeNames,
                               const std::function<bool(route::StakeRow&)>& next) {
    std::size_t stations = 0;
    try {
        // Into the new file beside the old one as the rows come (record/output_file.h).
        writeOutputFile(
            file,
            [&](std::ostream& out) {
                ZipStream zip([&](std::string_view bytes) {
                    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                });
                StakeSheetWriter writer(options, zip, edgeNames);
                route::StakeRow row;
                while (next(row))
                    writer.write(row);
                stations = writer.stations();
                writer.finish();
            },
            true);
    } catch (const std::system_error& e) {
        throw std::runtime_error(outputFailure(file, e.code()));
    } catch (const std::length_error&) {
        throw std::runtime_error("无法写入文件“" + pathText(file) +
                                 "”：逐桩坐标表超出一个工作簿所能容纳的（一个工作表至多 1048576 行，"
                                 "文件至多 4 GB），原文件保持不变");
    }
    return stations;
}

} // namespace cheheng::exchange
