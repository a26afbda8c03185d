#pragma once
// A route's stake list (route/stakes.h) written out as it is produced: as point
// files for CASS, controllers and spreadsheets (point_files.h), and as the stake
// table, the CSV of cheheng-route's stakes.
//
// The stream route::StakeList::next is what every writer consumes, one row at a
// time; a writer of another form (the route workbook's 逐桩坐标表 sheet) takes the
// same rows the same way.
//
// A stake's point: the name the naming helper gives its station and offset
// ("K0+600", "K0+600-L7.5", "K1+040#2-R3.75"), the code the key-point tags of its
// station ("ZH"; "HZ/ZH" where two fall together; empty for a station that is no
// plan key point: 断链, 加桩 and the profile's points have no code, the code field
// staying ASCII for controllers), x, y, and the design elevation where there is one.
#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "point_files.h"
#include "route/stakes.h"

namespace cheheng::exchange {

// The code of a station's tag: the plan key-point names among its parts, joined
// by "/".
std::string stakeCode(std::string_view tag);

// The point of a stake, into `point` (its strings' room reused).
void stakePoint(const route::StakeRow& row, PointRecord& point);

// Writes every row left in `list` to a point file, whole or not at all (as
// writePointFile). Returns the number of points.
std::size_t writeStakePointFile(const std::filesystem::path& path, const PointFileOptions& options,
                                route::StakeList& list);

// ---- The stake table ----------------------------------------------------------------------

// One row a stake: name,station,offset,x,y,z,azimuth,tag. Stations in metres to 4
// decimals with the zone after "#" where the list gives one ("1040.0000#2"), or in
// K-notation to 4 decimals; offsets (signed, left negative), coordinates and
// elevations to 4 decimals, z empty where there is none; azimuths in decimal
// degrees to 6 decimals or as DMS to 0.01″.
struct StakeTableOptions {
    bool kNotation = false;
    bool dms = false;
    std::string_view lineEnd = "\n"; // "\r\n" for a file a spreadsheet opens
};

class StakeTableWriter {
  public:
    // Writes the header line.
    StakeTableWriter(std::ostream& out, StakeTableOptions options = {});
    void write(const route::StakeRow& row);
    std::size_t count() const { return count_; }

  private:
    std::ostream& out_;
    StakeTableOptions options_;
    std::string line_;
    std::size_t count_ = 0;
};

} // namespace cheheng::exchange
