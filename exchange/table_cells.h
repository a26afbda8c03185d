#pragma once
// The route's tables from rows of cell texts: the one reading of headers and cells
// that the CSV tables and the route workbook share.
//
// Headers. The header is the first row, of the first ten that are not blank, that
// names every column the table needs (a design table's title and notes above it are
// left unread, with a warning); where none does, the first row that is not blank,
// whose missing columns are then told. Each table's columns are found by it, in any
// order; columns it does not know are left alone. A header is
// compared with blanks left out, full-width letters, digits and brackets read as
// their ASCII forms, and Latin letters in either case; a unit in brackets after it
// ("X(N)", "Ls1(m)", "左横坡(%)", "方位角(度.分秒)") is accepted where it fits the
// column, and any other unit is refused (never guessed). A Chinese name may carry
// the column's Latin name after it ("半径R", "北坐标X"). Two columns that both
// name one column of the table are refused: which to take would be a guess.
//
// The names each column is known by (the first is the one the writers use):
//   交点 (JD table):  交点号 (交点, 交点名, 交点编号, JD, JD号); X (X坐标, 北坐标);
//                     Y (Y坐标, 东坐标); 桩号 (交点桩号, 里程); R (半径, 圆曲线半径);
//                     Ls1 (第一缓和曲线长, 第一缓和曲线长度, 前缓和曲线长);
//                     Ls2 (第二缓和曲线长, 第二缓和曲线长度, 后缓和曲线长);
//                     or, for both ends alike, one column Ls (缓和曲线长, 缓和曲线长度)
//   线元 (elements):  起点桩号 (桩号, 起始桩号, 起点里程); X (起点X, X坐标, 北坐标);
//                     Y (起点Y, Y坐标, 东坐标); 方位角 (起点方位角, 起始方位角);
//                     长度 (线元长度, 线元长); 起点半径 (起始半径); 终点半径 (结束半径,
//                     终止半径); 转向 (偏向)
//   竖曲线 (profile): 桩号 (变坡点桩号, 里程); 高程 (变坡点高程, 设计高程);
//                     R (半径, 竖曲线半径); optional 竖曲线类型 (曲线类型)
//   横断面:           桩号; 左宽 (左幅宽, 左宽度); 左横坡 (左横坡度); 右宽 (右幅宽,
//                     右宽度); 右横坡 (右横坡度); optional 左填方坡率, 左挖方坡率,
//                     右填方坡率, 右挖方坡率 (also 左填坡率, 左挖坡率, ...)
//   断链:             断前桩号 (断前, 断链前桩号); 断后桩号 (断后, 断链后桩号)
// Units accepted: m or 米 on lengths, stations, coordinates and elevations; N or 北
// on X, E or 东 on Y; % on crossfalls; °, 度, deg or 度分秒 on angles; 度.分秒 on an
// angle marks its cells as the packed 度.分秒 form (30.1523 is 30°15′23″); 1:m on
// side-slope ratios.
//
// Cells. Blanks around a cell are ignored. Stations take metres or K-notation
// (K1+234.567), with "#" and the zone where a station equation repeats them
// (K1+040#2); angles decimal degrees or degrees, minutes and seconds (30°15′23.5″,
// "30 15 23.5"), or 度.分秒 where the header says so; crossfalls percent, with or
// without "%"; side slopes as m or 1:m.
//   交点: the first row is BP, the last EP. Every row needs 交点号, X and Y; BP needs
//     its 桩号 (elsewhere a station is a check of the chaining); R is needed on
//     every JD between them, and blank on BP and EP reads as 0. Blank Ls reads as 0.
//   线元: the first row needs 起点桩号, X, Y and 方位角; later rows may leave them
//     blank (given, they are checked against the chained values). X and Y come
//     together. A straight end of an element is a radius cell blank, 0, ∞, INF,
//     无穷, or a number of 99999999 or more (1E45, 99999999.999 as design software
//     writes it). 转向 is 左/右 (左偏, 右偏, L, R) or −1/1, blank or 0 only for a
//     straight. Without a 转向 column the radii are signed: negative turns left,
//     positive right (both ends of one element of one sign), and a warning says the
//     turns were taken so; with one, radii must not be negative.
//   竖曲线: 桩号 and 高程 on every row; blank R reads as 0 (no curve); 竖曲线类型
//     抛物线 (or blank) for the quadratic parabola, 圆 (圆曲线, 圆弧) for a circle.
//   横断面: 桩号 and the four widths and crossfalls on every row; the slope ratios
//     may be blank.
//   断链: both stations on every row, without a zone.
// A table is taken whole or refused: every cell at fault gives an error naming its
// row and column, and a refused table has no value. A table without rows is refused.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "file_diagnostic.h"
#include "route/tables.h"

namespace cheheng::exchange {

// A table read from a file: taken whole (value set) or refused (errors say why);
// warnings may come with either.
template <class T> struct Read {
    std::optional<T> value;
    std::vector<FileDiagnostic> errors, warnings;
    // Where the header was read: each column found, by the name the road model's
    // diagnostics give it, and its header as the file writes it (for inFile).
    ColumnHeaders headers;
    bool ok() const { return value.has_value(); }
};

// One row of cell texts (UTF-8) and its line or row number in its file: dense
// (cells[c] is column c, from 0) or, where `columns` is given (one for each cell,
// rising), sparse: cells[i] is column columns[i], and the columns between are blank.
struct CellRow {
    int line = 0;
    std::vector<std::string> cells;
    std::vector<int> columns;
};

// A sheet of cells: the rows of a CSV file or of a workbook's sheet, blank rows
// included or not (blank rows are skipped).
struct CellSheet {
    std::string file;  // for the diagnostics
    std::string sheet; // empty for a CSV file
    std::vector<CellRow> rows;
    // A table that may be left empty: a sheet that is blank or holds its header
    // alone reads as a table without rows instead of being refused. (The header,
    // where there is one, is read and checked as always.)
    bool optional = false;
};

Read<route::JdTable> jdTableFromCells(const CellSheet& sheet);
Read<route::ElementTable> elementTableFromCells(const CellSheet& sheet);
Read<route::ProfileTable> profileTableFromCells(const CellSheet& sheet);
Read<route::SectionTable> sectionTableFromCells(const CellSheet& sheet);
Read<route::EquationTable> equationTableFromCells(const CellSheet& sheet);

// 标准横断面: one row a side, 侧别 左 or 右 (both needed), 行车道 needed, the other
// widths blank as 0, crossfalls blank as 2 % (路拱横坡) and 3 % (土路肩横坡). The
// route's settings (设计高程位置 中线 / 路基内边缘 / 中央分隔带边缘, 提肩长度,
// 反向曲线连续过渡, 超高渐变率 as 1/p or p, 取整) on either row or on both alike.
Read<route::FormationTable> formationTableFromCells(const CellSheet& sheet);
// 超高加宽: one row a curve by 交点号 or by its four stations (超高起点桩号, 全超高起点桩号,
// 全超高终点桩号, 超高终点桩号), 超高横坡度 needed (0 for a curve only widened);
// 超高缓和段长度, 超高起点提前 and 加宽过渡段长度 (one value for both ends of the
// curve, blank for the defaults of route/tables.h); 旋转轴 绕中线旋转 / 绕内边线旋转
// (blank) / 绕中央分隔带边缘旋转; 超高过渡方式 线性 (blank) / 三次; 加宽值; 加宽过渡方式
// 比例 (blank) / 高次抛物线.
Read<route::SuperelevationTable> superelevationTableFromCells(const CellSheet& sheet);

// A cell as the writers put it: nothing, a number, or a text.
using TableCell = std::variant<std::monostate, double, std::string>;
using TableRow = std::vector<TableCell>;

// A cell's text, as a file of texts holds it: a number in the shortest form that
// reads back as the same double ("0" for -0), a text as it is, nothing as "".
std::string cellText(const TableCell& cell);

// The tables as rows of cells, headed by the first name of each column, that the
// functions above read back to the same values (through cellText, or with numbers
// as numbers): stations as numbers of metres (a station with its zone as the text
// "1040#2"), angles as numbers of decimal degrees, a straight end as the text ∞,
// turns as 左/右, curve kinds as 抛物线/圆, a value not given as nothing.
std::vector<TableRow> jdTableRows(const route::JdTable& table);
std::vector<TableRow> elementTableRows(const route::ElementTable& table);
std::vector<TableRow> profileTableRows(const route::ProfileTable& table);
std::vector<TableRow> sectionTableRows(const route::SectionTable& table);
std::vector<TableRow> equationTableRows(const route::EquationTable& table);
std::vector<TableRow> formationTableRows(const route::FormationTable& table);
std::vector<TableRow> superelevationTableRows(const route::SuperelevationTable& table);

// The same rows as texts (cellText), as a file of texts holds them.
std::vector<std::vector<std::string>> jdTableCells(const route::JdTable& table);
std::vector<std::vector<std::string>> elementTableCells(const route::ElementTable& table);
std::vector<std::vector<std::string>> profileTableCells(const route::ProfileTable& table);
std::vector<std::vector<std::string>> sectionTableCells(const route::SectionTable& table);
std::vector<std::vector<std::string>> equationTableCells(const route::EquationTable& table);
std::vector<std::vector<std::string>> formationTableCells(const route::FormationTable& table);
std::vector<std::vector<std::string>> superelevationTableCells(const route::SuperelevationTable& table);

} // namespace cheheng::exchange
