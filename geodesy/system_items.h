#pragma once
// A coordinate system as named items, "项目" and "值": the form the route workbook's
// sheet 坐标系 and the window's settings keep it in, and that a surveyor edits.
//
//   椭球          CGCS2000, WGS 84, 北京54 (Krassovsky), 西安80 (IAG 1975), or 自定义
//   长半轴a       metres: read only for 自定义 (written for every ellipsoid, to be seen)
//   扁率倒数      1/f: as 长半轴a
//   中央子午线    degrees, decimal or DMS (117, 117°30′)
// (Numbers are written in the shortest form that reads back to the same double.)
//   带宽          3, 6 or 任意 (0)
//   比例因子      k0, default 1
//   东偏          false easting, default 500000
//   北偏          false northing, default 0
//   y前加带号     是 or 否 (default 否)
//   投影面高      metres, default 0
//   局部网x0, 局部网y0, 局部网旋转角 (degrees, decimal or DMS), 局部网尺度:
//                 all four, or none for no local grid
// Items are matched with blanks left out; unknown items are refused (a misspelt
// item silently left at its default would put every point on another plane).
// 椭球 and 中央子午线 are needed; the others default as said.
#include <optional>
#include <string>
#include <vector>

#include "coordinate_system.h"

namespace cheheng::geodesy {

struct SystemItem {
    std::string name, value;
    int line = 0; // where it was read (a sheet's row), for the messages
};

// The items of a system, every item written, the local grid's only where it has one.
std::vector<SystemItem> systemItems(const CoordinateSystem& system);

struct SystemItemError {
    int line = 0;
    std::string item; // the item's name; empty for the whole set
    std::string text; // why, in Chinese
};

struct SystemReading {
    std::optional<CoordinateSystem> system; // when errors is empty
    std::vector<SystemItemError> errors;
};
// Reads items back; a system checkCoordinateSystem refuses is an error of the set.
SystemReading readSystemItems(const std::vector<SystemItem>& items);

} // namespace cheheng::geodesy
