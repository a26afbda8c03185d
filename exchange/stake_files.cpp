/*
 * Each stake row is rendered either into a PointRecord, which writePointFile pulls through a
 * callback, or into one CSV line that StakeTableWriter sends to its stream. Both forms name the
 * stake with stakePointName, so a point file and a table made from the same rows agree on names.
 */
#include "stake_files.h"

#include "core/angle_text.h"
#include "core/number_text.h"
#include "core/station_text.h"
#include "csv.h"

namespace cheheng::exchange {

// A part for which keyPointCode gives an empty string is left out together with its slash; a tag
// with no key point gives an empty code.
std::string stakeCode(std::string_view tag) {
    std::string code;
    while (!tag.empty()) {
        const std::size_t slash = tag.find('/');
        const std::string part = keyPointCode(tag.substr(0, slash));
        if (!part.empty()) {
            if (!code.empty()) code += '/';
            code += part;
        }
        // This must come before the removal: npos + 1 wraps to 0, so nothing would be removed and
        // the loop would never end.
        if (slash == std::string_view::npos) break;
        tag.remove_prefix(slash + 1);
    }
    return code;
}

void stakePoint(const route::StakeRow& row, PointRecord& point) {
    point.name = stakePointName(row.station.station, row.offset);
    point.code = stakeCode(row.station.tag);
    point.x = row.point.x;
    point.y = row.point.y;
    point.h = row.elevation;
    point.line = 0;
}

std::size_t writeStakePointFile(const std::filesystem::path& path, const PointFileOptions& options,
                                route::StakeList& list) {
    route::StakeRow row;
    return writePointFile(path, options, [&](PointRecord& point) {
        // Pulling a row advances the list, so its rows are used up by this call; false ends the
        // file.
        if (!list.next(row)) return false;
        stakePoint(row, point);
        return true;
    });
}

StakeTableWriter::StakeTableWriter(std::ostream& out, StakeTableOptions options)
    : out_(out), options_(options) {
    out_ << "name,station,offset,x,y,z,azimuth,tag" << options_.lineEnd;
}

void StakeTableWriter::write(const route::StakeRow& row) {
    const route::StationValue& s = row.station.station;
    line_ = stakePointName(s, row.offset);
    line_ += ',';
    if (options_.kNotation) {
        line_ += formatStation(s, 4);
    } else {
        line_ += formatFixed(s.value, 4);
        if (s.zone > 0) line_ += "#" + std::to_string(s.zone);
    }
    for (double v : {row.offset, row.point.x, row.point.y}) {
        line_ += ',';
        line_ += formatFixed(v, 4);
    }
    line_ += ',';
    // The commas stand outside the condition, so a missing elevation leaves an empty field and the
    // later columns keep their places.
    if (row.elevation) line_ += formatFixed(*row.elevation, 4);
    line_ += ',';
    line_ += options_.dms ? formatDms(row.azimuth, 2) : formatFixed(row.azimuth, 6);
    line_ += ',';
    // An edge stake of a template is tagged with its break point's name.
    line_ += csvField(row.edge.empty()          ? row.station.tag
                      : row.station.tag.empty() ? row.edge
                                                : row.station.tag + "/" + row.edge,
                      Separator::Comma);
    line_ += options_.lineEnd;
    out_ << line_;
    ++count_;
}

} // namespace cheheng::exchange
