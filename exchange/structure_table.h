#pragma once
// The structure table (构造物表, structures/structure.h) from rows of cells: a CSV
// file (as route_csv.h reads one: UTF-8 with or without a byte order mark, or GBK)
// or the sheet 构造物 of a workbook (the route workbook may carry it beside the
// route's own sheets). Headers and cells are read as the route's tables are
// (table_cells.h): found by name in any order, units in brackets, stations in
// metres or K-notation, angles in degrees or DMS.
//
// One row a structure, or a part of one: a row that gives 桩号 places a structure
// (its 偏距, 右夹角 and 布置 on that row only), and may also give its first part; a
// row that leaves 桩号 blank adds a part to the structure of its name placed above.
//
// Columns (the first name is the writers'; the others are also known):
//   构造物 (构造物名, 墩台, 墩台号, 结构物), on every row;
//   桩号 (中心桩号, 里程); 偏距, default 0; 右夹角, default 90 (斜交角 is not taken
//     for it: tables use that name both for this angle and for its complement);
//   布置 (布置方式, 斜交方式): 斜交斜做 (斜做), 斜交正做 (正做), 径向 (法向); blank
//     reads as 斜交正做 where the skew is 90 and is refused elsewhere (the two
//     conventions give different points);
//   部件 (部件类型): 桩基 (桩, 桩位, 钻孔桩), 承台, 基础 (扩大基础), 台背 (背墙),
//     翼墙, 涵洞 (涵); blank: no part on the row;
//   名称 (部件名, 部件名称): the part's name in its points' names, default the kind;
//   d1, d2: the centre of a pile grid, a cap or a footing, the start of a wall line
//     (default 0);
//   长 (长度), 宽 (宽度): a cap's or footing's length along the axis and width across;
//   行数, 列数 (default 1), 行距, 列距: a pile grid;
//   d1终, d2终: the end of a wall line (d2终 default 0);
//   进口, 出口: a culvert's ends along the axis (left negative); 涵宽 (涵洞宽): its
//     barrel's width; 进口翼墙角, 进口翼墙长, 出口翼墙角, 出口翼墙长: its wing walls
//     (八字墙) at each end, angle from the axis and length;
//   顶高程 (顶面高程, 桩顶高程), 底高程 (底面高程): the part's elevations.
// Only 构造物 and 桩号 must be columns of the table; a cell a part of its kind needs
// must be given. The table is taken whole or refused, every fault named by file,
// row and column, with the faults structures::check finds.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "structures/structure.h"
#include "table_cells.h"

namespace cheheng::exchange {

inline constexpr std::string_view kStructureSheetName = "构造物";

Read<structures::StructureTable> structureTableFromCells(const CellSheet& sheet);

Read<structures::StructureTable> readStructureCsvBytes(std::string_view bytes, const std::string& file);

// From the sheet 构造物 of a workbook's bytes; refused where the workbook has none.
Read<structures::StructureTable> readStructureWorkbookBytes(std::string bytes, const std::string& file);

// A structure table from a file: a workbook (.xlsx, its sheet 构造物) or a CSV table
// (any other name). A file that cannot be read is refused with a diagnostic of
// line 0 saying why.
Read<structures::StructureTable> readStructureFile(const std::filesystem::path& file);

// The table as rows of cells, headed by the first names of the columns it uses,
// that structureTableFromCells reads back to the same table: a row placing each
// structure (桩号 as a number of metres, or "1040#2" with its zone; 右夹角 in decimal
// degrees; 布置 by its name), then a row for each of its parts.
std::vector<TableRow> structureTableRows(const structures::StructureTable& table);

// Whether a workbook's bytes hold a sheet 构造物 (false for bytes that are no
// workbook).
bool workbookHasStructures(std::string bytes);

} // namespace cheheng::exchange
