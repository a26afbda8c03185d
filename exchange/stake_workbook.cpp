#include "stake_workbook.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "core/number_text.h"
#include "core/station_text.h"
#include "record/xlsx_workbook.h"
#include "text_file.h"

namespace cheheng::exchange {
namespace {

// The styles of the sheet's cells.
enum Style { Normal, Header, Length, Angle };

// The value as the stake table's CSV writes it, back as a number.
double rounded(double value, int decimals) {
    return parseNumber(formatFixed(value, decimals)).value_or(value);
}

constexpr std::size_t kCentreColumns = 5; // 桩号, X, Y, 高程, 方位角

} // namespace

struct StakeSheetWriter::Impl {
    XlsxWriter writer{XlsxText::Inline,
                      {XlsxStyle{"", true}, XlsxStyle{"0.0000", false}, XlsxStyle{"0.000000", false}}};
    bool edges = false;
    std::size_t sides = 0;        // column groups of side stakes
    std::size_t groupColumns = 3; // X, Y, 高程; with edges 偏距 first
    int decimals = 3;
    std::vector<XlsxCell> row; // the station under way
    bool pending = false;
    std::size_t stations = 0;

    void flush() {
        if (!pending) return;
        writer.addRow(row);
        pending = false;
        ++stations;
    }

    static XlsxCell length(std::optional<double> v) {
        return v ? XlsxCell::ofNumber(rounded(*v, 4), Length) : XlsxCell{};
    }
};

StakeSheetWriter::StakeSheetWriter(const route::StakeListOptions& options) : impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    d.edges = options.edges;
    d.sides = d.edges ? 2 : options.offsets.size();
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
            label = s == 0 ? "左边缘" : "右边缘";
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
        d.row[4] = XlsxCell::ofNumber(rounded(stake.azimuth, 6), Angle);
        d.row.back() = XlsxCell::ofText(stake.station.tag);
        d.pending = true;
        return;
    }
    if (!d.pending) throw std::logic_error("stake sheet: a side stake before its station");
    // With edges, the side by the offset's sign (a side of width 0 gives none);
    // with offsets, the side stake's place in the list of offsets.
    const std::size_t group = d.edges ? (stake.offset < 0 ? 0 : 1) : stake.side - 1;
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
    StakeSheetWriter writer(list.options());
    route::StakeRow row;
    while (list.next(row))
        writer.write(row);
    const std::size_t stations = writer.stations();
    const std::string bytes = writer.finish();
    writeFileSynced(file, bytes);
    return stations;
}

} // namespace cheheng::exchange
