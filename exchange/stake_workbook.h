#pragma once
// A route's stake list (route/stakes.h) as a workbook of one sheet, 逐桩坐标表, laid
// out as a design's stake table: one row a station, written as the list produces
// its stakes, the sheet deflated as it comes (record/xlsx_workbook.h), so that a
// list of 10⁵ stations is never held whole.
//
// Columns: 桩号 (K-notation text at the list's shown precision, with "#" and the
// zone where the list gives one: "K1+040.000#2"), X, Y, 高程, 方位角 (the tangent
// azimuth, decimal degrees), then for each side stake its X, Y and 高程, and last
// 备注 (the station's tag: key points, 断链, 加桩). The side stakes' columns are
// headed by the side and the offset given ("左7.5 X", "右7.5 高程"); with the stakes
// at the cross-section's edges, by 左边缘 and 右边缘 (at a template's break points,
// by their names: 左行车道边缘, ...), each with a column 偏距 first, since the edges'
// offsets change along the road. Numbers are numbers: coordinates,
// elevations and offsets rounded to 0.1 mm, azimuths to 10⁻⁶ degree, as the stake
// table's CSV gives them, and shown to those decimals; an elevation the route does
// not hold is an empty cell, as is a side stake a side of width 0 does not have.
// Row 1 holds the headers, kept in view.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "record/zip_stream.h"
#include "route/stakes.h"

namespace cheheng::exchange {

inline constexpr std::string_view kStakeSheetName = "逐桩坐标表";

class StakeSheetWriter {
  public:
    // The columns follow the list's options (its offsets, or its edges); with the
    // edges of a template, one group for each of `edgeNames` (StakeList::edgeNames),
    // headed by its name.
    explicit StakeSheetWriter(const route::StakeListOptions& options,
                              std::vector<std::string> edgeNames = {});
    // A writer whose workbook goes into `file` as its rows come (finish() then
    // finishes the file and gives the empty string).
    StakeSheetWriter(const route::StakeListOptions& options, ZipStream& file,
                     std::vector<std::string> edgeNames = {});
    StakeSheetWriter(StakeSheetWriter&&) noexcept;
    StakeSheetWriter& operator=(StakeSheetWriter&&) noexcept;
    ~StakeSheetWriter();

    // The stakes in the order the list gives them: a station's centre stake, then
    // its side stakes.
    void write(const route::StakeRow& row);
    // The stations written so far.
    std::size_t stations() const;
    // The workbook file. The writer is spent afterwards.
    std::string finish();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Throws std::runtime_error (in Chinese, naming the count) where the list has more
// stations than a sheet has rows below its header, before anything is written; a
// list estimated within the sheet is not counted.
void requireStakeSheetFits(const route::StakeList& list);

// Writes every row left in `list` as the workbook, first making sure it fits, into
// the file as the rows come (record/output_file.h): whole or not at all, forced onto
// the disk. Returns the number of stations; throws std::runtime_error with a Chinese
// message naming the file when the disk fails or the list is more than a workbook
// holds, and lets the list's own errors through, the old file then as it was.
std::size_t writeStakeWorkbook(const std::filesystem::path& file, route::StakeList& list);
// The same with the rows from `next`, which fills its row and gives false at the
// end (and may throw, to stop the list: the old file stays).
std::size_t writeStakeWorkbook(const std::filesystem::path& file, const route::StakeListOptions& options,
                               const std::vector<std::string>& edgeNames,
                               const std::function<bool(route::StakeRow&)>& next);

} // namespace cheheng::exchange
