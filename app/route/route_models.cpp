/*
 * Keeps the editable route tables as rows of text and builds the read-only tables computed from a
 * route. A user's edit of an input table becomes a command on the undo stack; its redo and undo
 * change the rows through applyCells, insertRowsNow and removeRowsNow, while setRows replaces them
 * outside the stack. These changes end in changed(), which emits edited() or, within a batch,
 * notes it as pending. sheet() gives the rows out in the form of exchange's cell sheets, and
 * setMarks brings findings back as colours and tooltips.
 */
#include "route_models.h"

#include <QUndoCommand>
#include <QUndoStack>
#include <algorithm>
#include <cmath>

#include "core/angle_text.h"
#include "core/number_text.h"
#include "shown_text.h"

namespace cheheng {
namespace {

QStringList headersOf(RouteTableKind kind) {
    // The headers the exchange writers give each table: the first name of each
    // column, which its reader knows.
    std::vector<exchange::TableRow> cells;
    // Each writer is called with no records and the first row of its answer is taken as the
    // headers. A writer must therefore return at least one row, since front() of an empty vector
    // is undefined.
    switch (kind) {
    case RouteTableKind::Jd:
        cells = exchange::jdTableRows({});
        break;
    case RouteTableKind::Elements:
        cells = exchange::elementTableRows({});
        break;
    case RouteTableKind::Profile:
        cells = exchange::profileTableRows({});
        break;
    case RouteTableKind::Sections:
        cells = exchange::sectionTableRows({});
        break;
    case RouteTableKind::Equations:
        cells = exchange::equationTableRows({});
        break;
    case RouteTableKind::Formation:
        cells = exchange::formationTableRows({});
        break;
    case RouteTableKind::Superelevation:
        cells = exchange::superelevationTableRows({});
        break;
    }
    QStringList out;
    for (const exchange::TableCell& h : cells.front())
        out << qs(exchange::cellText(h));
    return out;
}

// What a column takes, for its header's tooltip.
QString columnHint(const QString& header) {
    // The first match wins. Some tests look for part of a header and others for the whole of it,
    // so a new test must be placed with those before it in mind; a header that matches none gets
    // no tooltip.
    if (header.contains(QStringLiteral("桩号")))
        return QStringLiteral("桩号：K1+234.567 或米数 1234.567；断链后重复的桩号写段号 K1+040#2");
    if (header == QStringLiteral("方位角"))
        return QStringLiteral("方位角：十进制度 257.874672，或度分秒 257°52′28.8″、\"257 52 28.8\"");
    if (header.contains(QStringLiteral("半径"))) return QStringLiteral("半径：米；直线端写 ∞、INF、0 或留空");
    if (header == QStringLiteral("转向")) return QStringLiteral("转向：左 / 右，或 -1 / 1；直线留空");
    if (header == QStringLiteral("竖曲线类型")) return QStringLiteral("竖曲线类型：抛物线（或留空）、圆");
    if (header.contains(QStringLiteral("横坡"))) return QStringLiteral("横坡：百分数，离开中线向下为正");
    if (header.contains(QStringLiteral("坡率"))) return QStringLiteral("坡率：1:m 或 m，可留空");
    if (header == QStringLiteral("X")) return QStringLiteral("X：北坐标，米");
    if (header == QStringLiteral("Y")) return QStringLiteral("Y：东坐标，米");
    return {};
}

// Picks the columns that setRows rewrites in K-notation.
bool isStationColumn(const QString& header) {
    return header.contains(QStringLiteral("桩号"));
}

// A station cell as the exchange writer gives it (metres, "#zone") in K-notation,
// with as many decimals as it has (at least three); kept as it is where K-notation
// would not read back to the same value.
QString stationInK(const QString& cell) {
    const std::string text = cell.toStdString();
    const StationParse read = parseStation(text);
    // Text that is no station stays as it came, so the user sees what was there. An exponent is
    // left alone because the count of decimals below would be wrong: in "1.2e-5" four characters
    // follow the point.
    if (!read.station || cell.contains(QLatin1Char('e')) || cell.contains(QLatin1Char('E'))) return cell;
    // The zone is cut off first so that it is not counted as decimals: "1234.5678#2" leaves
    // "1234.5678", which has 9 - 4 - 1 = 4.
    const QString metres = cell.section(QLatin1Char('#'), 0, 0);
    const qsizetype point = metres.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : static_cast<int>(metres.size() - point - 1);
    if (decimals > 9) return cell;
    const std::string k = formatStation(*read.station, std::max(3, decimals));
    const StationParse back = parseStation(k);
    if (!back.station || !(*back.station == *read.station)) return cell;
    return qs(k);
}

// ---- Undo commands ------------------------------------------------------------------

class CellsCommand : public QUndoCommand {
  public:
    // Holds the old and new text of each cell and the number of blank rows needed at the table's
    // end. Nothing changes in the model yet: QUndoStack::push calls redo() at once.
    CellsCommand(RouteTableModel* model, std::vector<RouteTableModel::CellChange> changes, int appendRows,
                 const QString& text)
        : QUndoCommand(text), model_(model), changes_(std::move(changes)), appendRows_(appendRows) {}
    void redo() override {
        // Adding rows and writing cells each call changed(); the batch keeps them from emitting
        // edited() one by one.
        RouteTableModel::Batch batch(model_);
        // The rows must be there before the cells are written, because applyCells skips a cell
        // outside the table.
        if (appendRows_ > 0)
            model_->insertRowsNow(model_->rowCount(),
                                  std::vector<QStringList>(static_cast<std::size_t>(appendRows_),
                                                           QStringList(model_->headers().size(), QString())));
        model_->applyCells(changes_, true);
    }
    void undo() override {
        RouteTableModel::Batch batch(model_);
        if (appendRows_ > 0) {
            // The appended rows are the last ones again at this point, since the stack has undone
            // every later command first.
            model_->removeRowsNow(model_->rowCount() - appendRows_, appendRows_);
            // The changes in the removed rows went with them.
            std::vector<RouteTableModel::CellChange> kept;
            for (const auto& c : changes_)
                if (c.row < model_->rowCount()) kept.push_back(c);
            model_->applyCells(kept, false);
        } else {
            model_->applyCells(changes_, false);
        }
    }

  private:
    RouteTableModel* model_;
    std::vector<RouteTableModel::CellChange> changes_;
    int appendRows_;
};

class InsertRowsCommand : public QUndoCommand {
  public:
    // The row must lie from 0 to rowCount(), which insertBlankRows makes sure of; rowCount()
    // itself adds at the end.
    InsertRowsCommand(RouteTableModel* model, int row, int count)
        : QUndoCommand(QStringLiteral("插入行")), model_(model), row_(row), count_(count) {}
    void redo() override {
        model_->insertRowsNow(row_,
                              std::vector<QStringList>(static_cast<std::size_t>(count_),
                                                       QStringList(model_->headers().size(), QString())));
    }
    void undo() override { model_->removeRowsNow(row_, count_); }

  private:
    RouteTableModel* model_;
    int row_, count_;
};

// Removes rows given in rising order; undo puts each back at its place.
class RemoveRowsCommand : public QUndoCommand {
  public:
    RemoveRowsCommand(RouteTableModel* model, std::vector<int> rows)
        : QUndoCommand(QStringLiteral("删除行")), model_(model), rows_(std::move(rows)) {
        // The contents are copied now, because push() removes the rows right after. The row
        // numbers must be within the table, rising and without duplicates, as removeRowList makes
        // them.
        for (int r : rows_)
            contents_.push_back(model_->rows()[static_cast<std::size_t>(r)]);
    }
    void redo() override {
        RouteTableModel::Batch batch(model_);
        // From the last row up, so that a removal does not shift the rows still to go. With rows 2
        // and 5, row 5 goes first and 2 keeps its number; the other way round, old row 5 would
        // have become row 4.
        for (auto it = rows_.rbegin(); it != rows_.rend(); ++it)
            model_->removeRowsNow(*it, 1);
    }
    void undo() override {
        RouteTableModel::Batch batch(model_);
        // In rising order, the reverse of redo: with rows 2 and 5, once row 2 is back the number 5
        // is again the original place.
        for (std::size_t k = 0; k < rows_.size(); ++k)
            model_->insertRowsNow(rows_[k], {contents_[k]});
    }

  private:
    RouteTableModel* model_;
    std::vector<int> rows_;
    std::vector<QStringList> contents_;
};

// The cells of a spreadsheet's clipboard text: rows of cells, a cell quoted where
// it holds a tab, a line break or a quote ("" inside for one quote).
std::vector<QStringList> clipboardCells(const QString& text) {
    // One pass over the text with two states: `quoted`, inside quotes, where tabs and line breaks
    // are plain text, and `atCellStart`, the only place where a quote opens a quoted cell.
    std::vector<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false, atCellStart = true;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    cell += c;
                    // Steps over the second quote of the pair, which would otherwise be taken for
                    // the closing one.
                    ++i;
                } else {
                    // Only the quoting ends here, not the cell; the next tab or line break ends
                    // that.
                    quoted = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        // A quote further on in a cell is ordinary text, so 5" stays as it is.
        if (c == QLatin1Char('"') && atCellStart) {
            quoted = true;
            atCellStart = false;
        } else if (c == QLatin1Char('\t')) {
            row << cell;
            cell.clear();
            atCellStart = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // A pair of CR and LF is one break; either of them alone ends a row too.
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
            row << cell;
            rows.push_back(row);
            row.clear();
            cell.clear();
            atCellStart = true;
        } else {
            cell += c;
            atCellStart = false;
        }
    }
    // The clipboard's last line break ends the last row; text after it is one more.
    if (!atCellStart || !cell.isEmpty() || !row.isEmpty()) {
        // The three tests catch different endings. A last cell of just two quotes is empty but has
        // cleared atCellStart, and after "a" and a tab only `row` holds something, which still
        // gives two cells. A quote that is never closed also ends here, with its text kept.
        row << cell;
        rows.push_back(row);
    }
    return rows;
}

} // namespace

// sheet() also uses this name as the sheet's file name.
QString routeTableName(RouteTableKind kind) {
    switch (kind) {
    case RouteTableKind::Jd:
        return QStringLiteral("交点表");
    case RouteTableKind::Elements:
        return QStringLiteral("线元表");
    case RouteTableKind::Profile:
        return QStringLiteral("竖曲线表");
    case RouteTableKind::Sections:
        return QStringLiteral("横断面表");
    case RouteTableKind::Equations:
        return QStringLiteral("断链表");
    case RouteTableKind::Formation:
        return QStringLiteral("标准横断面表");
    case RouteTableKind::Superelevation:
        return QStringLiteral("超高加宽表");
    }
    return {};
}

// ---- RouteTableModel ------------------------------------------------------------------

RouteTableModel::RouteTableModel(RouteTableKind kind, QUndoStack* undo, QObject* parent)
    : QAbstractTableModel(parent), kind_(kind), undo_(undo), headers_(headersOf(kind)) {}

// Gives -1 where the table has no such column.
int RouteTableModel::columnOf(const QString& header) const {
    return static_cast<int>(headers_.indexOf(header));
}

// A table has no nested rows, so a valid parent, which is a cell, has none; Qt's views rely on
// this.
int RouteTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RouteTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

// A cell's own mark hides the mark of its row. The pointer leads into the maps and must not be
// kept past the next setMarks or setRows.
const CellMark* RouteTableModel::markAt(int row, int column) const {
    if (auto it = cellMarks_.find({row, column}); it != cellMarks_.end()) return &it->second;
    if (auto it = rowMarks_.find(row); it != rowMarks_.end()) return &it->second;
    return nullptr;
}

QVariant RouteTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    switch (role) {
    case Qt::DisplayRole:
        // Azimuths are reformatted for display only. EditRole gives the stored text, so opening an
        // editor does not replace what was typed by a rounded value.
        if (headers_[index.column()] == QStringLiteral("方位角")) {
            const QString typed = rows_[static_cast<std::size_t>(index.row())].value(index.column());
            // Text that parseNumber refuses falls through and is shown as typed.
            if (const std::optional<double> v = parseNumber(typed.trimmed().toStdString())) {
                if (dms_) return qs(formatDms(*v, 1));
                QString shown = qs(formatFixed(*v, 8));
                // Drops zeros only behind a decimal point: 257.87467200 becomes 257.874672, and
                // 120.00000000 becomes "120.", whose point the next step removes. The test for the
                // point keeps the zeros of a whole number.
                while (shown.contains(QLatin1Char('.')) && shown.endsWith(QLatin1Char('0')))
                    shown.chop(1);
                if (shown.endsWith(QLatin1Char('.'))) shown.chop(1);
                return shown;
            }
        }
        return rows_[static_cast<std::size_t>(index.row())].value(index.column());
    case Qt::EditRole:
        return rows_[static_cast<std::size_t>(index.row())].value(index.column());
    case Qt::BackgroundRole:
        if (const CellMark* m = markAt(index.row(), index.column()))
            return m->error ? kErrorBackground : kWarningBackground;
        return {};
    case Qt::ToolTipRole:
        if (const CellMark* m = markAt(index.row(), index.column())) return m->text;
        return {};
    default:
        return {};
    }
}

void RouteTableModel::setAnglesDms(bool dms) {
    if (dms == dms_) return;
    dms_ = dms;
    const int c = columnOf(QStringLiteral("方位角"));
    // Only the shown text differs, so no command is pushed and edited() is not emitted. Tables
    // without an azimuth column give -1 and need no repaint.
    if (c >= 0 && rowCount() > 0) emit dataChanged(index(0, c), index(rowCount() - 1, c), {Qt::DisplayRole});
}

QVariant RouteTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= headers_.size()) return {};
        if (role == Qt::DisplayRole) return headers_[section];
        if (role == Qt::ToolTipRole) return columnHint(headers_[section]);
        return {};
    }
    // Rows count from 1, the same numbers that sheet() gives them.
    if (role == Qt::DisplayRole) return section + 1;
    if (role == Qt::ToolTipRole) {
        if (auto it = rowMarks_.find(section); it != rowMarks_.end()) return it->second.text;
    }
    return {};
}

Qt::ItemFlags RouteTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool RouteTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount()) return false;
    const QString before = rows_[static_cast<std::size_t>(index.row())].value(index.column());
    const QString after = value.toString();
    // Leaving an editor without a change must not put an empty step on the undo stack.
    if (before == after) return false;
    // Set before the push, because push() runs redo() and the model's signals go out from there.
    lastEdit_ = std::pair{index.row(), index.column()};
    undo_->push(new CellsCommand(this, {{index.row(), index.column(), before, after}}, 0,
                                 QStringLiteral("编辑单元格")));
    return true;
}

void RouteTableModel::insertBlankRows(int row, int count) {
    if (count <= 0) return;
    // A row past the end is brought back to rowCount(), which appends.
    row = std::clamp(row, 0, rowCount());
    undo_->push(new InsertRowsCommand(this, row, count));
}

void RouteTableModel::removeRowList(std::vector<int> rows) {
    // RemoveRowsCommand depends on this order and on there being no duplicates. With row 3 given
    // twice, the second removal would take old row 4, which has moved up into its place.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [&](int r) { return r < 0 || r >= rowCount(); }),
               rows.end());
    if (rows.empty()) return;
    undo_->push(new RemoveRowsCommand(this, std::move(rows)));
}

void RouteTableModel::clearCells(const QModelIndexList& cells) {
    std::vector<CellChange> changes;
    for (const QModelIndex& i : cells) {
        if (!i.isValid() || i.row() >= rowCount()) continue;
        const QString before = rows_[static_cast<std::size_t>(i.row())].value(i.column());
        // Cells already empty are left out, so clearing an empty selection pushes nothing.
        if (!before.isEmpty()) changes.push_back({i.row(), i.column(), before, QString()});
    }
    if (changes.empty()) return;
    undo_->push(new CellsCommand(this, std::move(changes), 0, QStringLiteral("清除单元格")));
}

// The whole paste is one command and so one undo step. The returned text tells the user of columns
// cut off at the right edge, and is empty when there are none.
QString RouteTableModel::paste(const QModelIndex& at, const QString& text, const QModelIndexList& selection) {
    std::vector<QStringList> block = clipboardCells(text);
    if (block.empty()) return {};
    // Without a current cell the block goes below the last row, from the first column.
    const int top = at.isValid() ? at.row() : rowCount();
    const int left = at.isValid() ? at.column() : 0;
    // A block copied together with its headers (those of any run of this table's
    // columns, wherever it is pasted): the headers are no row.
    if (!block.empty()) {
        const QStringList& first = block.front();
        bool headers = false;
        // Slides the first row along the headers and stops at the first place where every cell
        // matches. In a table with headers A, B, C, D, a first row of C, D matches at `from` = 2.
        for (int from = 0; from + first.size() <= headers_.size() && !headers && !first.isEmpty(); ++from) {
            headers = true;
            for (int k = 0; k < first.size() && headers; ++k)
                headers = first[k].trimmed() == headers_[from + k];
        }
        if (headers) block.erase(block.begin());
        if (block.empty()) return {};
    }
    std::vector<CellChange> changes;
    // A row that does not exist yet counts as empty text. Cells that would not change are not
    // recorded.
    auto change = [&](int row, int column, const QString& after) {
        const QString before =
            row < rowCount() ? rows_[static_cast<std::size_t>(row)].value(column) : QString();
        if (before != after) changes.push_back({row, column, before, after});
    };
    int dropped = 0;
    int lastRow = top;
    // A single copied value fills every selected cell. Setting lastRow to the table's last row
    // keeps this case from appending rows.
    if (block.size() == 1 && block.front().size() == 1 && selection.size() > 1) {
        for (const QModelIndex& i : selection)
            if (i.isValid() && i.row() < rowCount()) change(i.row(), i.column(), block.front().front());
        lastRow = rowCount() - 1;
    } else {
        for (std::size_t r = 0; r < block.size(); ++r) {
            const QStringList& cells = block[r];
            const int row = top + static_cast<int>(r);
            for (int k = 0; k < cells.size(); ++k) {
                // `dropped` keeps the widest overhang found. With six columns and a paste from
                // column 4, a row of five filled cells reaches the edge at k = 2, so 5 - 2 = 3
                // columns are reported.
                if (left + k >= headers_.size()) {
                    if (!cells[k].trimmed().isEmpty())
                        dropped = std::max(dropped, static_cast<int>(cells.size()) - k);
                    break;
                }
                change(row, left + k, cells[k]);
            }
            lastRow = row;
        }
    }
    // Rows needed beyond the end: a block of three rows pasted at row 4 of a five-row table has
    // lastRow 6, and 6 + 1 - 5 = 2 are added. Blank pasted rows count too, which is why `append`
    // alone is enough for a command.
    const int append = std::max(0, lastRow + 1 - rowCount());
    if (!changes.empty() || append > 0)
        undo_->push(new CellsCommand(this, std::move(changes), append, QStringLiteral("粘贴")));
    if (dropped > 0) return QStringLiteral("粘贴的内容超出表格右边 %1 列，这些列没有粘贴。").arg(dropped);
    return {};
}

void RouteTableModel::changed() {
    if (batch_ > 0)
        pending_ = true;
    else
        emit edited();
}

// Replaces the whole table without an undo command and leaves the stack as it is; commands already
// on it go by the row numbers of the old contents.
void RouteTableModel::setRows(std::vector<QStringList> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    for (QStringList& row : rows_) {
        // Short rows are filled up first, because the loop below indexes a cell for every header.
        while (row.size() < headers_.size())
            row << QString();
        for (int c = 0; c < headers_.size(); ++c)
            if (isStationColumn(headers_[c])) row[c] = stationInK(row[c]);
    }
    // The marks belong to the old rows, so they go within the same reset and no view sees them on
    // the new ones.
    cellMarks_.clear();
    rowMarks_.clear();
    endResetModel();
    changed();
}

// Cells holding only spaces count as blank, and so does a table without rows.
bool RouteTableModel::isBlank() const {
    for (const QStringList& row : rows_)
        for (const QString& cell : row)
            if (!cell.trimmed().isEmpty()) return false;
    return true;
}

exchange::CellSheet RouteTableModel::sheet() const {
    exchange::CellSheet sheet;
    sheet.file = routeTableName(kind_).toStdString();
    // The header is row 0 and the data rows follow from 1, so a row number in the sheet is the one
    // shown beside the table, and one more than the model's index.
    exchange::CellRow header{0, {}, {}};
    for (const QString& h : headers_)
        header.cells.push_back(h.toStdString());
    sheet.rows.push_back(std::move(header));
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        exchange::CellRow row{static_cast<int>(r) + 1, {}, {}};
        for (const QString& cell : rows_[r])
            row.cells.push_back(cell.toStdString());
        sheet.rows.push_back(std::move(row));
    }
    return sheet;
}

void RouteTableModel::setMarks(std::map<std::pair<int, int>, CellMark> cells, std::map<int, CellMark> rows) {
    // With no marks before and none now there is nothing to repaint. changed() is not called in
    // this method, since marks are not contents and must not count as an edit.
    if (cells.empty() && rows.empty() && cellMarks_.empty() && rowMarks_.empty()) return;
    cellMarks_ = std::move(cells);
    rowMarks_ = std::move(rows);
    if (rowCount() > 0 && columnCount() > 0) {
        // The whole table is signalled because cells that lost a mark need repainting as well as
        // those that got one; the row headers show the row marks' text.
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole, Qt::ToolTipRole});
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    }
}

void RouteTableModel::applyCells(const std::vector<CellChange>& changes, bool forward) {
    // The bounds start inside out and grow around the cells written: changes at (2, 1) and (4, 3)
    // signal the block from one to the other. `bottom` stays -1 if every change lay outside the
    // table, and then no dataChanged is sent.
    int top = rowCount(), bottom = -1, left = columnCount(), right = -1;
    for (const CellChange& c : changes) {
        if (c.row < 0 || c.row >= rowCount() || c.column < 0 || c.column >= columnCount()) continue;
        rows_[static_cast<std::size_t>(c.row)][c.column] = forward ? c.after : c.before;
        top = std::min(top, c.row);
        bottom = std::max(bottom, c.row);
        left = std::min(left, c.column);
        right = std::max(right, c.column);
    }
    if (bottom >= 0)
        emit dataChanged(index(top, left), index(bottom, right), {Qt::DisplayRole, Qt::EditRole});
    changed();
}

void RouteTableModel::insertRowsNow(int row, const std::vector<QStringList>& contents) {
    if (contents.empty()) return;
    const int count = static_cast<int>(contents.size());
    // Qt takes the last row inclusively: three rows put in at 5 are announced as 5 to 7. The
    // vector may change only between the begin and end calls, or views and selections lose track
    // of the rows.
    beginInsertRows({}, row, row + count - 1);
    rows_.insert(rows_.begin() + row, contents.begin(), contents.end());
    endInsertRows();
    changed();
}

void RouteTableModel::removeRowsNow(int row, int count) {
    // A range that does not fit the table wholly is ignored, not cut down to the part that does.
    if (count <= 0 || row < 0 || row + count > rowCount()) return;
    beginRemoveRows({}, row, row + count - 1);
    rows_.erase(rows_.begin() + row, rows_.begin() + row + count);
    endRemoveRows();
    changed();
}

// ---- ComputedTableModel ----------------------------------------------------------------

void ComputedTableModel::setTable(QStringList headers, std::vector<QStringList> rows,
                                  std::vector<int> textColumns) {
    // A full reset, since the headers, and with them the number of columns, may change along with
    // the rows.
    beginResetModel();
    headers_ = std::move(headers);
    rows_ = std::move(rows);
    textColumns_ = std::move(textColumns);
    endResetModel();
}

int ComputedTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ComputedTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QString ComputedTableModel::text(int row, int column) const {
    if (row < 0 || row >= rowCount()) return {};
    // Only the row needs a check; value() gives an empty string for a column that is not there.
    return rows_[static_cast<std::size_t>(row)].value(column);
}

QVariant ComputedTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        // Columns not listed in textColumns_ are taken as numbers and set to the right.
        const bool isText =
            std::find(textColumns_.begin(), textColumns_.end(), index.column()) != textColumns_.end();
        return QVariant::fromValue(Qt::AlignVCenter | (isText ? Qt::AlignLeft : Qt::AlignRight));
    }
    return {};
}

QVariant ComputedTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return headers_.value(section);
    return section + 1;
}

// ---- The computed tables ------------------------------------------------------------------

QString angleText(double degrees, bool dms) {
    // Unlike the azimuths in RouteTableModel::data, trailing zeros are kept here.
    return qs(dms ? formatDms(degrees, 1) : formatFixed(degrees, 6));
}

namespace {
QString station(const route::Route& r, double distance) {
    return qs(r.format(distance));
}
} // namespace

ComputedTable curveElementsTable(const route::Route& route, bool dms) {
    ComputedTable t;
    t.headers = {QStringLiteral("交点号"), QStringLiteral("交点桩号"), QStringLiteral("X"),
                 QStringLiteral("Y"),      QStringLiteral("转角"),     QStringLiteral("R"),
                 QStringLiteral("Ls1"),    QStringLiteral("Ls2"),      QStringLiteral("T1"),
                 QStringLiteral("T2"),     QStringLiteral("L"),        QStringLiteral("E"),
                 QStringLiteral("J")};
    // These are positions in the headers above. Headers, row cells and these numbers must be
    // changed together, as nothing checks one against the other.
    t.textColumns = {0, 1};
    for (const route::CurveElements& c : route.plan().curves()) {
        // The sign of the deflection becomes a word and the angle is shown by its size: -12.5 is
        // written with 左 and 12.5, and a zero deflection gets no word.
        const QString turn = c.deflection < 0   ? QStringLiteral("左 ")
                             : c.deflection > 0 ? QStringLiteral("右 ")
                                                : QString();
        t.rows.push_back({qs(c.name), station(route, c.distance), f3(c.point.x), f3(c.point.y),
                          turn + angleText(std::abs(c.deflection), dms), f3(c.radius), f3(c.ls1), f3(c.ls2),
                          f3(c.t1), f3(c.t2), f3(c.length), f3(c.external), f3(c.correction)});
    }
    return t;
}

ComputedTable keyPointsTable(const route::Route& route, bool dms) {
    ComputedTable t;
    t.headers = {QStringLiteral("主点"), QStringLiteral("所属"), QStringLiteral("桩号"),
                 QStringLiteral("X"),    QStringLiteral("Y"),    QStringLiteral("方位角")};
    // The station is text as well, so it is set to the left like the names.
    t.textColumns = {0, 1, 2};
    for (const route::KeyPoint& k : route.plan().keyPoints())
        t.rows.push_back({qs(k.name), qs(k.owner), station(route, k.distance), f3(k.point.x), f3(k.point.y),
                          angleText(k.azimuth, dms)});
    return t;
}

ComputedTable verticalCurvesTable(const route::Route& route) {
    ComputedTable t;
    t.headers = {QStringLiteral("变坡点"),   QStringLiteral("桩号"),     QStringLiteral("高程"),
                 QStringLiteral("R"),        QStringLiteral("i1(%)"),    QStringLiteral("i2(%)"),
                 QStringLiteral("凸/凹"),    QStringLiteral("T"),        QStringLiteral("E"),
                 QStringLiteral("起点桩号"), QStringLiteral("起点高程"), QStringLiteral("终点桩号"),
                 QStringLiteral("终点高程")};
    // The names, the three station columns and 凸/凹; the rest are numbers.
    t.textColumns = {0, 1, 6, 9, 11};
    const route::Profile* profile = route.profile();
    // A route without a profile gives the headers and no rows.
    if (!profile) return t;
    // Grades are held as fractions and shown in percent, so 0.025 appears as 2.5.
    for (const route::VerticalCurve& c : profile->curves())
        t.rows.push_back({qs(c.name), station(route, c.pviDistance), f3(c.pviElevation), f3(c.radius),
                          f3(c.gradeIn * 100), f3(c.gradeOut * 100),
                          c.crest() ? QStringLiteral("凸") : QStringLiteral("凹"), f3(c.tangent),
                          f3(c.external), station(route, c.startDistance), f3(c.startElevation),
                          station(route, c.endDistance), f3(c.endElevation)});
    return t;
}

} // namespace cheheng
