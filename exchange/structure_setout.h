#pragma once
// Structures set out (structures/setout.h) written out: the 构造物放样表 as a CSV
// table or a workbook, and every point to the point files of point_files.h.
//
// The 构造物放样表, one row a point, in the order set out: 构造物, 部件, 点名, 桩号,
// 偏距 (the station and offset back through the route's inverse), X, Y, H,
// 高程说明 (顶面, 底面 or 设计高程: the part's own elevation or the road's), 顶高程 and
// 底高程 (the part's, where the table gives them: a cap's both), d1, d2
// (the point in the structure's frame), 往返差 (how far the point laid out again
// from that station and offset lands from it), 闭合差 (on each corner of a cap or
// footing: its walk round), 说明 (a point with no foot on the route, a structure
// that could not be set out). Lengths and coordinates to 4 decimals; stations as
// the stake table writes them (metres to 4 decimals, "#" and the zone where a
// station equation repeats them, or K-notation).
//
// The workbook holds that table in its sheet 构造物放样表 (stations in K-notation,
// numbers as numbers rounded as the CSV writes them) and the checks in 构造物检核:
// for each cap and footing its sides (distance, azimuth, design length) and its
// closure; for each pile grid the distances between neighbours against the
// spacings given.
//
// Point files: the point's name (P3-2-1, P3-承台-1), the code "structure-part"
// (P3-桩基, HD1-涵洞; the structure alone for its reference point), x, y, H.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "point_files.h"
#include "route/route.h"
#include "structures/setout.h"

namespace cheheng::exchange {

inline constexpr std::string_view kStructureSetoutSheetName = "构造物放样表";
inline constexpr std::string_view kStructureCheckSheetName = "构造物检核";

struct SetoutTableOptions {
    bool kNotation = false;
    std::string_view lineEnd = "\r\n";
};

// The CSV table's text: with a UTF-8 byte order mark where `bom` (a file a
// spreadsheet opens), without for a stream read by a script.
std::string setoutCsv(const std::vector<structures::StructureSetout>& setouts,
                      SetoutTableOptions options = {}, bool bom = true);

// The workbook's bytes.
std::string setoutWorkbook(const std::vector<structures::StructureSetout>& setouts);

// The checks in words, one line each: "P3 承台：闭合差 0.0000 m，边长与设计最大差 0.0000 m".
std::vector<std::string> checkTexts(const structures::StructureSetout& setout);

PointRecord structurePoint(const structures::SetoutPoint& point);

// Every point to a point file, whole or not at all (as writePointFile).
std::size_t writeStructurePointFile(const std::filesystem::path& path, const PointFileOptions& options,
                                    const std::vector<structures::StructureSetout>& setouts);

} // namespace cheheng::exchange
