/*
 * Turns a table of structures and a route into set-out results, shows them in two linked tables,
 * and exports them. A table read from file and a route arrive independently and in either order;
 * both end in recompute(), which rebuilds the results, refills the list, sets the status text and
 * signals the change. Picking a row in the upper list fills the lower table and the check lines
 * through showStructure(). The list rows, the structures of the table and the results are matched
 * by index alone, so their order must stay the same.
 */
#include "structures_panel.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/angle_text.h"
#include "core/station_text.h"
#include "exchange/structure_setout.h"
#include "exchange/structure_table.h"
#include "exchange/text_file.h"
#include "platform.h"
#include "shown_text.h"

namespace cheheng {
namespace {

// Shared set-up for both tables: read-only, whole rows selected, one at a time. The parent owns
// the widget, so callers keep a plain pointer.
QTableWidget* table(QWidget* parent, const char* name, const QStringList& headers) {
    auto* t = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    t->setObjectName(QString::fromUtf8(name));
    t->setHorizontalHeaderLabels(headers);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->setDefaultSectionSize(22);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    t->horizontalHeader()->setDefaultSectionSize(90);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// Right-aligns text that starts with a digit or a minus sign, so that numbers line up. Column 0 is
// left out because it holds names, and a name such as "3-1" must stay on the left. The table takes
// ownership of the item.
void put(QTableWidget* t, int row, int column, const QString& text) {
    auto* item = new QTableWidgetItem(text);
    if (column > 0 && !text.isEmpty() && (text[0].isDigit() || text[0] == QLatin1Char('-')))
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    t->setItem(row, column, item);
}

// An absent value becomes an empty cell, which keeps it distinct from a real zero.
QString f4(std::optional<double> v) {
    return v ? qs(formatFixed(*v, 4)) : QString();
}

// Joins the part names into one cell; a pile grid also gets its size, so 2 rows by 3 columns adds
// " 2×3" after the name.
QString partsText(const structures::Structure& s) {
    QStringList parts;
    for (const structures::Part& p : s.parts) {
        QString text = qs(structures::partName(p));
        if (const auto* g = std::get_if<structures::PileGrid>(&p.shape))
            text += QStringLiteral(" %1×%2").arg(g->rows).arg(g->columns);
        parts << text;
    }
    return parts.join(QStringLiteral("、"));
}

} // namespace

StructuresPanel::StructuresPanel(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    auto* open = new QPushButton(QStringLiteral("读入构造物表..."), this);
    open->setObjectName(QStringLiteral("structuresOpen"));
    open->setToolTip(QStringLiteral("CSV 表，或工作簿中的“构造物”工作表"));
    export_ = new QPushButton(QStringLiteral("导出放样表..."), this);
    export_->setObjectName(QStringLiteral("structuresExport"));
    export_->setToolTip(QStringLiteral("构造物放样表（CSV 或工作簿），或各点的 CASS 点文件"));
    export_->setEnabled(false);
    buttons->addWidget(open);
    buttons->addWidget(export_);
    status_ = new QLabel(QStringLiteral("未读入构造物表"), this);
    status_->setObjectName(QStringLiteral("structuresStatus"));
    status_->setWordWrap(true);
    buttons->addWidget(status_, 1);
    layout->addLayout(buttons);

    auto* split = new QSplitter(Qt::Vertical, this);
    list_ = table(split, "structuresList",
                  {QStringLiteral("构造物"), QStringLiteral("桩号"), QStringLiteral("偏距"),
                   QStringLiteral("右夹角"), QStringLiteral("布置"), QStringLiteral("部件"),
                   QStringLiteral("说明")});
    auto* lower = new QWidget(split);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    points_ = table(lower, "structurePoints",
                    {QStringLiteral("点名"), QStringLiteral("部件"), QStringLiteral("桩号"),
                     QStringLiteral("偏距"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("H"),
                     QStringLiteral("高程说明"), QStringLiteral("往返差"), QStringLiteral("说明")});
    // Overrides the single selection set in table(), so that several points can be selected
    // together.
    points_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    checks_ = new QLabel(lower);
    checks_->setObjectName(QStringLiteral("structureChecks"));
    checks_->setWordWrap(true);
    checks_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lowerLayout->addWidget(points_, 1);
    lowerLayout->addWidget(checks_);
    // Both widgets were already created with the splitter as parent; adding them again in this
    // order puts the list first and the detail pane second, which the stretch index 1 below relies
    // on.
    split->addWidget(list_);
    split->addWidget(lower);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    connect(open, &QPushButton::clicked, this, &StructuresPanel::chooseFile);
    connect(export_, &QPushButton::clicked, this, &StructuresPanel::chooseExport);
    // Follows keyboard moves as well as clicks, and also the selections made by fillList(), so
    // showStructure() can run in the middle of a recompute().
    connect(list_, &QTableWidget::currentCellChanged, this, [this](int row) { showStructure(row); });
}

// Compares pointers, not contents: a route changed in place would not be set out again. A null
// route is accepted and leaves the list filled but without results.
void StructuresPanel::setRoute(std::shared_ptr<const route::Route> route) {
    if (route == route_) return;
    route_ = std::move(route);
    recompute();
}

bool StructuresPanel::loadTable(const QString& file) {
    const exchange::Read<structures::StructureTable> read =
        exchange::readStructureFile(platform::toPath(file));
    // On failure only the status changes; the table read before, its file name and its results
    // stay in use.
    if (!read.ok()) {
        QStringList why;
        for (const exchange::FileDiagnostic& e : read.errors)
            why << qs(exchange::describe(e));
        status_->setText(QStringLiteral("构造物表未读入：") + why.join(QStringLiteral("\n")));
        status_->setStyleSheet(QStringLiteral("color: rgb(190, 0, 0);"));
        return false;
    }
    table_ = *read.value;
    // Must be set before recompute(), which puts the file name into the status text.
    file_ = file;
    recompute();
    return true;
}

// Returns false without touching the status when the file cannot be read or holds no structures
// sheet, so a plain route workbook raises no message. Once the sheet is there, errors in it are
// reported by loadTable().
bool StructuresPanel::loadFromRouteWorkbook(const QString& file) {
    std::string why;
    std::optional<std::string> bytes = exchange::readFileBytes(platform::toPath(file), why);
    if (!bytes || !exchange::workbookHasStructures(std::move(*bytes))) return false;
    return loadTable(file);
}

void StructuresPanel::clear() {
    if (!table_) return;
    table_.reset();
    file_.clear();
    // recompute() leaves the status alone when there is no table, so the text and colour are reset
    // here.
    status_->setText(QStringLiteral("未读入构造物表"));
    status_->setStyleSheet(QString());
    recompute();
}

void StructuresPanel::recompute() {
    setouts_.clear();
    // Has to come before fillList(), which reads the errors from these results and whose selection
    // of a row shows them at once.
    if (table_ && route_) setouts_ = structures::setOut(*route_, *table_);
    fillList();
    export_->setEnabled(!setouts_.empty());
    if (table_) {
        // Counts the results that carry an error text. With 5 structures and 2 such errors the
        // status names 5, then 2, and turns red; a missing route alone adds a note but no colour.
        int off = 0;
        for (const structures::StructureSetout& s : setouts_)
            if (!s.error.empty()) ++off;
        QString text =
            QStringLiteral("%1：%2 个构造物").arg(QFileInfo(file_).fileName()).arg(table_->structures.size());
        if (!route_) text += QStringLiteral("；没有线路，未放样");
        if (off > 0) text += QStringLiteral("；%1 个不在线路上").arg(off);
        status_->setText(text);
        status_->setStyleSheet(off > 0 ? QStringLiteral("color: rgb(190, 0, 0);") : QString());
    }
    showStructure(list_->currentRow());
    // Sent even when the results came out empty, so that listeners can drop what they had.
    emit setoutChanged();
}

void StructuresPanel::fillList() {
    list_->setRowCount(0);
    if (!table_) return;
    list_->setRowCount(static_cast<int>(table_->structures.size()));
    for (std::size_t i = 0; i < table_->structures.size(); ++i) {
        const structures::Structure& s = table_->structures[i];
        const int r = static_cast<int>(i);
        put(list_, r, 0, qs(s.name));
        put(list_, r, 1, qs(formatStation(s.station, 3)));
        put(list_, r, 2, f3(s.offset));
        put(list_, r, 3, qs(formatDms(s.skew, 1)));
        put(list_, r, 4, qs(structures::layoutName(s.layout)));
        put(list_, r, 5, partsText(s));
        // Without a route there are no results, hence the bound check; the column then stays
        // blank.
        put(list_, r, 6, i < setouts_.size() ? qs(setouts_[i].error) : QString());
    }
    // Emptying the table above dropped the current cell, so each refill starts again at the first
    // structure.
    if (list_->rowCount() > 0 && list_->currentRow() < 0) list_->setCurrentCell(0, 0);
}

// Clears the detail first, so a row of -1, or a list shown without a route, leaves it empty.
void StructuresPanel::showStructure(int index) {
    points_->setRowCount(0);
    checks_->clear();
    if (index < 0 || static_cast<std::size_t>(index) >= setouts_.size()) return;
    const structures::StructureSetout& s = setouts_[static_cast<std::size_t>(index)];
    points_->setRowCount(static_cast<int>(s.points.size()));
    for (std::size_t i = 0; i < s.points.size(); ++i) {
        const structures::SetoutPoint& p = s.points[i];
        const int r = static_cast<int>(i);
        put(points_, r, 0, qs(p.name));
        put(points_, r, 1, qs(p.part));
        put(points_, r, 2, p.station ? qs(formatStation(*p.station, 4)) : QString());
        put(points_, r, 3, f4(p.offset));
        put(points_, r, 4, f4(p.point.x));
        put(points_, r, 5, f4(p.point.y));
        put(points_, r, 6, f4(p.elevation));
        put(points_, r, 7, qs(structures::elevationSourceName(p.source)));
        put(points_, r, 8, f4(p.roundTrip));
        put(points_, r, 9, qs(p.note));
    }
    QStringList lines;
    for (const std::string& line : exchange::checkTexts(s))
        lines << QStringLiteral("检核：") + qs(line);
    checks_->setText(lines.join(QStringLiteral("\n")));
    // A structure without a frame still lists its points and checks, but announces no position.
    if (s.frame) emit structureChosen(s.frame->axisPoint());
}

// The rows are rebuilt from the table in memory, not from the file, and need no route.
std::vector<exchange::CarriedSheet> StructuresPanel::carriedSheets() const {
    if (!table_) return {};
    return {{std::string(exchange::kStructureSheetName), exchange::structureTableRows(*table_)}};
}

// The suffix alone picks the format, ignoring case: "A.XLSX" gives a workbook, "a.dat" a point
// file, and anything else CSV. Failures thrown by the writers end in the status text and a false
// result.
bool StructuresPanel::exportTo(const QString& file) {
    if (setouts_.empty()) {
        status_->setText(QStringLiteral("没有放样结果可导出"));
        return false;
    }
    const QString suffix = QFileInfo(file).suffix().toLower();
    try {
        if (suffix == QLatin1String("xlsx"))
            exchange::writeFileSynced(platform::toPath(file), exchange::setoutWorkbook(setouts_));
        else if (suffix == QLatin1String("dat"))
            exchange::writeStructurePointFile(platform::toPath(file), exchange::cassDatFile(), setouts_);
        else
            exchange::writeFileReplacing(platform::toPath(file),
                                         [&](std::ostream& out) { out << exchange::setoutCsv(setouts_); });
    } catch (const std::exception& e) {
        status_->setText(QStringLiteral("导出失败：") + qs(e.what()));
        status_->setStyleSheet(QStringLiteral("color: rgb(190, 0, 0);"));
        return false;
    }
    status_->setText(QStringLiteral("已导出 ") + QFileInfo(file).fileName());
    status_->setStyleSheet(QString());
    return true;
}

void StructuresPanel::chooseFile() {
    QFileDialog dialog(this, QStringLiteral("读入构造物表"), QFileInfo(file_).absolutePath());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("构造物表 (*.csv *.xlsx)"), QStringLiteral("所有文件 (*)")});
    dialog.setOptions(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    // The result can be ignored, as loadTable() reports a failure in the status itself.
    loadTable(dialog.selectedFiles().front());
}

void StructuresPanel::chooseExport() {
    QFileDialog dialog(this, QStringLiteral("导出构造物放样表"), QFileInfo(file_).absolutePath());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("构造物放样表 CSV (*.csv)"),
                           QStringLiteral("构造物放样表工作簿 (*.xlsx)"),
                           QStringLiteral("CASS 点文件 (*.dat)")});
    dialog.setOptions(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    QString file = dialog.selectedFiles().front();
    // exportTo() goes by the suffix, so a name typed without one takes it from the chosen filter:
    // "points" under the workbook filter becomes "points.xlsx". A suffix that was typed wins over
    // the filter.
    if (QFileInfo(file).suffix().isEmpty()) {
        const QString filter = dialog.selectedNameFilter();
        file += filter.contains(QLatin1String("xlsx"))  ? QStringLiteral(".xlsx")
                : filter.contains(QLatin1String("dat")) ? QStringLiteral(".dat")
                                                        : QStringLiteral(".csv");
    }
    exportTo(file);
}

} // namespace cheheng
