/*
 * Copies a table's selection to the clipboard as tab-separated text for a spreadsheet. The copy
 * key leads through copySelection to selectionText, which passes headers and chosen cells through
 * clipboardCell. Setting a model also connects the selection and reset signals, so that
 * copyableChanged reports whether there is something to copy.
 */
#include "table_copy.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <algorithm>
#include <set>
#include <utility>

namespace cheheng {

QString clipboardCell(const QString& cell) {
    if (!cell.contains(QLatin1Char('\t')) && !cell.contains(QLatin1Char('\n')) &&
        !cell.contains(QLatin1Char('\r')) && !cell.contains(QLatin1Char('"')))
        return cell;
    QString quoted = cell;
    // Inner quotes are doubled before the outer pair goes on, or the outer pair would be doubled
    // too: a"b becomes "a""b".
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace {

// A cell as typed where it is edited (a shown azimuth is rounded), else as shown.
QString cellText(const QModelIndex& index) {
    const QVariant typed = index.data(Qt::EditRole);
    return (typed.isValid() ? typed : index.data(Qt::DisplayRole)).toString();
}

} // namespace

QString selectionText(const QAbstractItemModel& model, const QModelIndexList& cells) {
    // The bounds start inside out, so the first cell counted sets all four, and bottom stays -1
    // where none is. Cells (1,2) and (3,0) give rows 1 to 3, columns 0 to 2.
    int top = model.rowCount(), bottom = -1, left = model.columnCount(), right = -1;
    std::set<std::pair<int, int>> chosen;
    for (const QModelIndex& i : cells) {
        // Another model's indexes, such as those of a proxy's source, have rows and columns that
        // mean nothing here.
        if (!i.isValid() || i.model() != &model) continue;
        top = std::min(top, i.row());
        bottom = std::max(bottom, i.row());
        left = std::min(left, i.column());
        right = std::max(right, i.column());
        chosen.insert({i.row(), i.column()});
    }
    if (bottom < 0) return {};
    QStringList line;
    for (int c = left; c <= right; ++c)
        line << clipboardCell(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    QString out = line.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    // In the example above, row 2 has no chosen cell and goes out as two tabs, which keeps the
    // rows below in place.
    for (int r = top; r <= bottom; ++r) {
        line.clear();
        for (int c = left; c <= right; ++c)
            line << (chosen.count({r, c}) ? clipboardCell(cellText(model.index(r, c))) : QString());
        out += line.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return out;
}

CopyableTableView::CopyableTableView(QWidget* parent) : QTableView(parent) {}

void CopyableTableView::setModel(QAbstractItemModel* model) {
    // The base class must go first: it creates the selection model that watchSelection connects
    // to.
    QTableView::setModel(model);
    watchSelection();
    tellCopyable();
}

void CopyableTableView::watchSelection() {
    // The unique connection keeps a model set twice from signalling twice; it works with member
    // functions, not with lambdas.
    if (QItemSelectionModel* s = selectionModel())
        connect(s, &QItemSelectionModel::selectionChanged, this, &CopyableTableView::tellCopyable,
                Qt::UniqueConnection);
    if (QAbstractItemModel* m = model())
        // A table filled again has lost its selection without a word.
        connect(m, &QAbstractItemModel::modelReset, this, &CopyableTableView::tellCopyable,
                Qt::UniqueConnection);
}

void CopyableTableView::tellCopyable() {
    emit copyableChanged(canCopy());
}

bool CopyableTableView::canCopy() const {
    return model() && selectionModel() && selectionModel()->hasSelection();
}

QString CopyableTableView::selectedText() const {
    if (!canCopy()) return {};
    return selectionText(*model(), selectionModel()->selectedIndexes());
}

bool CopyableTableView::copySelection() const {
    const QString text = selectedText();
    // With nothing selected the clipboard keeps what it held.
    if (text.isEmpty()) return false;
    QApplication::clipboard()->setText(text);
    return true;
}

void CopyableTableView::keyPressEvent(QKeyEvent* event) {
    // The key stops here even without a selection, since the base view's own copy would take just
    // the current cell.
    if (state() != QAbstractItemView::EditingState && event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace cheheng
