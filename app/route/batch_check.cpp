/*
 * Checks a file of measured points against a route's design and shows the result as a table that
 * can be exported. The dialog reads the points and keeps them; batchCheck() turns them and the
 * current route into rows, and the model presents those rows as text and colours. Changing the
 * route or the reach computes the rows anew from the kept points, while changing the tolerance
 * alone updates the model's colours and the counts in the status line. The CSV export takes its
 * text from the model, so it agrees with the table.
 */
#include "batch_check.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

#include "core/number_text.h"
#include "core/station_text.h"
#include "exchange/csv.h"
#include "exchange/file_diagnostic.h"
#include "exchange/text_encoding.h"
#include "exchange/text_file.h"
#include "file_dialogs.h"
#include "message_box.h"
#include "platform.h"
#include "route_document.h"
#include "route_queries.h"
#include "shown_text.h"
#include "table_copy.h"

namespace cheheng {
namespace {

// The columns from Side to Move appear just for a route with slopes. Without them Note is shown at
// position 8 although its value here is 12, so text() and data() translate that position.
enum Column { Name, X, Y, Measured, Station, Offset, Design, Difference, Side, FillCut, Catch, Move, Note };
constexpr int kPlainColumns = 8;

// Names of the stored settings, under kSettingsSection; renaming one makes the dialog fall back to
// its default.
const QString kBatchFormatKey = QStringLiteral("BatchCheckFormat");
const QString kBatchToleranceKey = QStringLiteral("BatchCheckTolerance");
const QString kBatchFolderKey = QStringLiteral("BatchCheckFolder");
const QString kBatchReachKey = QStringLiteral("BatchCheckReach");

} // namespace

// One slope on one side of one section row is enough; the model then shows its four slope columns
// for all points.
bool routeHasSlopes(const route::Route& route) {
    for (const route::SectionRow& r : route.tables().sections.rows)
        if (r.leftFill || r.leftCut || r.rightFill || r.rightCut) return true;
    return false;
}

namespace {

// The point checked against the design at its nearest foot: the formation within
// its edges, the slope beyond an edge that has one, or why neither can be had.
void checkAgainstDesign(const route::Route& route, BatchCheckRow& row, double slopeTolerance) {
    // The caller must have set row.nearest; batchCheck() also keeps points beyond the reach away
    // from here.
    const route::Located& at = *row.nearest;
    const double d = at.foot.distance;
    // A point found on the centre line lies there only to the rounding of its coordinates.
    const double offset = std::abs(at.foot.offset) < 0.0005 ? 0 : at.foot.offset;
    const QString here = QStringLiteral("桩号 ") + qs(route.format(d));
    const route::Profile* profile = route.profile();
    if (!profile) {
        row.why = QStringLiteral("线路没有纵断面，无设计高程");
        return;
    }
    // The station alone decides this, before any offset is looked at: without a profile height
    // there is nothing to build a cross-section on.
    if (!profile->covers(d)) {
        row.why = here + QStringLiteral(" 在纵断面范围之外，无设计高程");
        return;
    }
    const route::CrossSection* sections = route.sections();
    // A point on the centre line needs no cross-section, so a route with nothing but a profile can
    // still be checked there.
    if (offset != 0) {
        if (!sections) {
            row.why = QStringLiteral("线路没有横断面，中线以外的点无设计高程");
            return;
        }
        if (!sections->at(d)) {
            row.why = here + QStringLiteral(" 在横断面表第一行之前，中线以外的点无设计高程");
            return;
        }
    }
    // The difference is measured minus design, so positive means the point lies too high: 101.250
    // against 101.200 gives 0.050. Without a measured height the design is still shown and the
    // difference stays empty.
    auto measuredAgainst = [&](double design) {
        row.design = design;
        if (row.point.h) row.difference = *row.point.h - design;
    };
    // An empty result here is taken to mean that the point lies outside the formation, as the
    // missing profile and section have been dealt with above.
    if (const std::optional<double> formation = route.designElevation(d, offset)) {
        measuredAgainst(*formation);
        return;
    }
    // Beyond the edge of the formation on the point's side.
    const route::SectionAt section = *sections->at(d);
    // Offsets are negative to the left of the centre line and positive to the right.
    const bool left = offset < 0;
    const route::SideSection& side = left ? section.left : section.right;
    const QString sideName = left ? QStringLiteral("左") : QStringLiteral("右");
    if (!side.fill && !side.cut) {
        row.why = QStringLiteral("在路基%1边缘（宽 %2 m）之外，横断面未给%1侧边坡，无设计高程")
                      .arg(sideName, f3(side.width));
        return;
    }
    // Where the slope meets the ground depends on the ground's height, so a point without one
    // cannot be staked.
    if (!row.point.h) {
        row.why = QStringLiteral("在路基%1边缘之外，没有实测高程，不能放坡").arg(sideName);
        return;
    }
    try {
        // The tolerance judges here whether the rod stands at the catch point; the result is kept
        // in the row for the Move column.
        row.slope = route::slopeStake(route, {row.point.x, row.point.y}, *row.point.h, slopeTolerance);
        measuredAgainst(row.slope->designAtRod);
    } catch (const route::OutOfRoute& e) {
        // A slope that cannot be had leaves design and difference empty, and its reason appears in
        // the note; the other points are still checked.
        row.why = qs(e.what());
    }
}

QString farText(double metres) {
    return QStringLiteral("离线路 %1 m，超出检核范围").arg(qs(formatFixed(metres, 1)));
}

} // namespace

// Gives one row for each point, in the order of the input. A point that cannot be checked keeps
// its row, with the reason in `outside`, `far` or `why`.
std::vector<BatchCheckRow> batchCheck(const route::Route& route,
                                      const std::vector<exchange::PointRecord>& points, double slopeTolerance,
                                      double reach) {
    std::vector<BatchCheckRow> out;
    out.reserve(points.size());
    for (const exchange::PointRecord& p : points) {
        BatchCheckRow row;
        row.point = p;
        try {
            const route::Location where = route.locate({p.x, p.y});
            // A route that bends back can pass a point more than once. The first foot is used as
            // the nearest, and a count above 1 adds a remark to the note.
            row.solutions = static_cast<int>(where.feet.size());
            if (!where.feet.empty()) {
                row.nearest = where.feet.front();
                // A point exactly at the reach is still checked: with a reach of 50, an offset of
                // -50 passes and -50.001 is marked far.
                if (std::abs(row.nearest->foot.offset) > reach) row.far = std::abs(row.nearest->foot.offset);
            } else if (where.outside) {
                // The point lies before the start or after the end, so the text gives the station
                // of that end, the distance past it and, when there is one, the offset to the
                // side.
                const route::OutsideRoute& o = *where.outside;
                const QString side = offsetText(o.offset);
                row.outside = QStringLiteral("不在线路上：") +
                              (o.beforeStart ? QStringLiteral("起点") : QStringLiteral("终点")) +
                              qs(route.format(o.distance)) +
                              (o.beforeStart ? QStringLiteral("之前") : QStringLiteral("之后")) +
                              f3(o.beyond) + QStringLiteral(" 米") +
                              (side.isEmpty() ? QString() : QStringLiteral("，") + side);
                // The straight distance from the route's end: 3 m past it and 4 m to the side make
                // 5 m, which is compared with the reach.
                const double away = std::hypot(o.beyond, o.offset);
                if (away > reach) row.far = away;
            } else {
                row.outside = QStringLiteral("在线路上找不到此点的垂足");
            }
        } catch (const route::OutOfRoute& e) {
            row.outside = qs(e.what());
        }
        // Far points keep their nearest foot, so station and offset are still shown, but design
        // and difference stay empty.
        if (row.nearest && !row.far) checkAgainstDesign(route, row, slopeTolerance);
        out.push_back(std::move(row));
    }
    return out;
}

// ---- The model ----------------------------------------------------------------------------

void BatchCheckModel::setRows(std::vector<BatchCheckRow> rows, bool slopes, double tolerance) {
    // The slopes flag changes the number of columns, so it has to change together with the rows
    // inside one reset; otherwise a view could ask for columns that do not exist.
    beginResetModel();
    rows_ = std::move(rows);
    slopes_ = slopes;
    tolerance_ = tolerance;
    endResetModel();
}

void BatchCheckModel::setTolerance(double tolerance) {
    tolerance_ = tolerance;
    // The tolerance decides background colours, so the whole table is announced as changed. An
    // empty model has no last row to form the range with.
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int BatchCheckModel::beyondTolerance() const {
    int n = 0;
    // Points on a slope are left out, because their difference is earthwork still to be done and
    // not an error. A difference equal to the tolerance is not counted.
    for (const BatchCheckRow& r : rows_)
        if (r.difference && !r.slope && std::abs(*r.difference) > tolerance_) ++n;
    return n;
}

int BatchCheckModel::beyondReach() const {
    int n = 0;
    // Counts points with a foot too far off and points too far from an end of the route alike.
    for (const BatchCheckRow& r : rows_)
        if (r.far) ++n;
    return n;
}

int BatchCheckModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int BatchCheckModel::columnCount(const QModelIndex& parent) const {
    // 13 columns with slopes, 9 without.
    return parent.isValid() ? 0 : (slopes_ ? Note + 1 : kPlainColumns + 1);
}

QStringList BatchCheckModel::headers() const {
    // The order must follow Column, as views and the CSV export match headings to cells by
    // position.
    QStringList h{QStringLiteral("点名"),     QStringLiteral("X"),    QStringLiteral("Y"),
                  QStringLiteral("实测高程"), QStringLiteral("桩号"), QStringLiteral("偏距"),
                  QStringLiteral("设计高程"), QStringLiteral("高差")};
    if (slopes_)
        h << QStringLiteral("边") << QStringLiteral("填挖") << QStringLiteral("坡脚坡口偏距")
          << QStringLiteral("应移");
    h << QStringLiteral("说明");
    return h;
}

// `column` is the position as shown, not a Column value; callers pass it untranslated.
QString BatchCheckModel::text(int r, int column) const {
    const BatchCheckRow& row = rows_[static_cast<std::size_t>(r)];
    // Position 8 is Side in the full table but the note in the short one.
    if (!slopes_ && column == kPlainColumns) column = Note;
    const route::Located* at = row.nearest ? &*row.nearest : nullptr;
    const route::SlopeStake* s = row.slope ? &*row.slope : nullptr;
    switch (column) {
    case Name:
        return qs(row.point.name);
    case X:
        return f3(row.point.x);
    case Y:
        return f3(row.point.y);
    case Measured:
        return row.point.h ? f3(*row.point.h) : QString();
    case Station:
        return at ? qs(formatStation(at->station, 3)) : QStringLiteral("不在线路上");
    case Offset:
        // Uses the same half millimetre as checkAgainstDesign(), so a point treated as on the
        // centre line is also shown as on it.
        return at ? (std::abs(at->foot.offset) < 0.0005 ? QStringLiteral("0.000")
                                                        : offsetText(at->foot.offset))
                  : QString();
    case Design:
        return row.design ? f3(*row.design) : QString();
    case Difference:
        return row.difference ? f3(*row.difference) : QString();
    case Side:
        return s ? (s->side == route::Side::Left ? QStringLiteral("左") : QStringLiteral("右")) : QString();
    case FillCut:
        // The word carries the direction, so the number is given without its sign.
        return s ? (s->kind == route::SlopeKind::Fill ? QStringLiteral("填 ") : QStringLiteral("挖 ")) +
                       f3(std::abs(s->fillCut))
                 : QString();
    case Catch:
        return s ? offsetText(s->catchOffset) : QString();
    case Move:
        return s ? f3(s->move) : QString();
    case Note: {
        // Several remarks can apply to one point, for example a far foot and a second passage of
        // the route; they are joined in this order.
        QStringList notes;
        if (row.far) notes << farText(*row.far);
        if (!row.outside.isEmpty()) notes << row.outside;
        if (row.solutions > 1)
            notes << QStringLiteral("线路经过此处 %1 次，列出最近的一处").arg(row.solutions);
        if (s) notes << qs(s->message);
        if (!row.why.isEmpty()) notes << row.why;
        return notes.join(QStringLiteral("；"));
    }
    default:
        return {};
    }
}

QVariant BatchCheckModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const BatchCheckRow& row = rows_[static_cast<std::size_t>(index.row())];
    // Translated here for the roles below; text() gets the untranslated position, since it does
    // its own translation.
    const int column = !slopes_ && index.column() == kPlainColumns ? Note : index.column();
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::ToolTipRole:
        // The station cell shows the note as well, so the reason for a missing or far station can
        // be read where it is noticed.
        return column == Note || column == Station ? text(index.row(), Note) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column == Name || column == Note || column == Side || column == Station
                                       ? Qt::AlignLeft | Qt::AlignVCenter
                                       : Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // Beyond an edge the difference is the fill or cut still to come at the rod,
        // and the slope stake's move says whether the rod is there.
        if (column == Difference && row.difference && !row.slope)
            return std::abs(*row.difference) > tolerance_ ? kBeyondTolerance : kWithinTolerance;
        // A rod not yet at the catch point gets no colour instead of the one for an error, as
        // moving it is the normal work.
        if (column == Move && row.slope) return row.slope->withinTolerance ? kWithinTolerance : QVariant();
        // Marks points without a foot and points beyond the reach, the two cases that were not
        // checked against the design.
        if (column == Station && (!row.nearest || row.far)) return kBeyondTolerance;
        return {};
    default:
        return {};
    }
}

QVariant BatchCheckModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Rows are numbered from 1 for the user.
    if (orientation == Qt::Vertical) return section + 1;
    const QStringList h = headers();
    return section >= 0 && section < h.size() ? QVariant(h[section]) : QVariant();
}

// Writes the cells as text() gives them, so the figures are rounded as on the screen and the slope
// columns appear under the same condition. Failures leave as exceptions, which exportTo() reports.
void writeBatchCsv(const QString& file, const BatchCheckModel& model) {
    exchange::writeFileReplacing(platform::toPath(file), [&](std::ostream& out) {
        // The byte order mark lets spreadsheet programs recognise UTF-8; without it Chinese
        // headings may come out garbled.
        out << exchange::byteOrderMark(exchange::Encoding::Utf8Bom);
        std::vector<std::string> fields;
        for (const QString& h : model.headers())
            fields.push_back(h.toStdString());
        out << exchange::csvLine(fields, exchange::Separator::Comma, "\r\n");
        for (int r = 0; r < model.rowCount(); ++r) {
            // The vector is reused, so the fields of the line before must go first.
            fields.clear();
            for (int c = 0; c < model.columnCount(); ++c)
                fields.push_back(model.text(r, c).toStdString());
            out << exchange::csvLine(fields, exchange::Separator::Comma, "\r\n");
        }
    });
}

// ---- The dialog ----------------------------------------------------------------------------

BatchCheckDialog::BatchCheckDialog(Environment env, RouteDocument* document, QWidget* parent)
    : QDialog(parent), env_(std::move(env)), doc_(document), model_(new BatchCheckModel(this)) {
    setObjectName(QStringLiteral("BatchCheckDialog"));
    setWindowTitle(QStringLiteral("批量检核 - %1").arg(kAppTitle));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1100, 640);
    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    auto* open = new QPushButton(QStringLiteral("打开实测点文件(&O)..."), this);
    open->setObjectName(QStringLiteral("batchOpen"));
    format_ = new QComboBox(this);
    format_->setObjectName(QStringLiteral("batchFormat"));
    // openFile() reads the choice by its index: 0 goes by the extension, 1 is CASS, 2 is CSV and 3
    // to 6 are the instrument texts. The index is also what the settings store, so a new entry
    // belongs at the end and needs a case there.
    format_->addItems({QStringLiteral("按扩展名（.dat 为 CASS，.csv 为表格）"),
                       QStringLiteral("CASS .dat（点名,编码,Y,X,H）"), QStringLiteral("表格 CSV（按表头）"),
                       QStringLiteral("仪器文本 PNEZD"), QStringLiteral("仪器文本 PENZD"),
                       QStringLiteral("仪器文本 PNE"), QStringLiteral("仪器文本 PEN")});
    tolerance_ = new QLineEdit(this);
    tolerance_->setObjectName(QStringLiteral("batchTolerance"));
    tolerance_->setMaximumWidth(90);
    auto* toleranceLabel = new QLabel(QStringLiteral("限差(&T)"), this);
    toleranceLabel->setBuddy(tolerance_);
    reach_ = new QLineEdit(this);
    reach_->setObjectName(QStringLiteral("batchReach"));
    reach_->setMaximumWidth(90);
    reach_->setToolTip(QStringLiteral("离中线更远的点只标出“超出检核范围”，不作检核"));
    auto* reachLabel = new QLabel(QStringLiteral("检核范围(&R)"), this);
    reachLabel->setBuddy(reach_);
    export_ = new QPushButton(QStringLiteral("导出 CSV(&S)..."), this);
    export_->setObjectName(QStringLiteral("batchExport"));
    // Enabled by recheck() once there are rows to write.
    export_->setEnabled(false);
    auto* formatLabel = new QLabel(QStringLiteral("格式(&F)"), this);
    formatLabel->setBuddy(format_);
    head->addWidget(open);
    head->addWidget(formatLabel);
    head->addWidget(format_, 1);
    head->addWidget(toleranceLabel);
    head->addWidget(tolerance_);
    head->addWidget(new QLabel(QStringLiteral("米"), this));
    head->addWidget(reachLabel);
    head->addWidget(reach_);
    head->addWidget(new QLabel(QStringLiteral("米"), this));
    head->addStretch(1);
    head->addWidget(export_);
    layout->addLayout(head);

    auto* split = new QSplitter(Qt::Vertical, this);
    table_ = new CopyableTableView(split);
    table_->setObjectName(QStringLiteral("batchTable"));
    table_->setModel(model_);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setAlternatingRowColors(true);
    table_->verticalHeader()->setDefaultSectionSize(21);
    table_->horizontalHeader()->setStretchLastSection(true);
    skipped_ = new QListWidget(split);
    skipped_->setObjectName(QStringLiteral("batchSkipped"));
    split->addWidget(table_);
    split->addWidget(skipped_);
    split->setStretchFactor(0, 5);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("batchStatus"));
    status_->setWordWrap(true);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status_, 1);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    std::unique_ptr<QSettings> s = env_.settings();
    s->beginGroup(kSettingsSection);
    // A stored index outside the list is brought back into it: 9 becomes 6, the last entry.
    format_->setCurrentIndex(std::clamp(s->value(kBatchFormatKey, 0).toInt(), 0, format_->count() - 1));
    tolerance_->setText(s->value(kBatchToleranceKey, QStringLiteral("0.05")).toString());
    reach_->setText(s->value(kBatchReachKey, QString::number(kDefaultCheckReach)).toString());
    s->endGroup();

    connect(open, &QPushButton::clicked, this, &BatchCheckDialog::chooseFile);
    connect(export_, &QPushButton::clicked, this, &BatchCheckDialog::chooseExport);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(tolerance_, &QLineEdit::editingFinished, this, &BatchCheckDialog::applyTolerance);
    connect(reach_, &QLineEdit::editingFinished, this, [this] {
        // A reach that cannot be used is neither stored nor applied; the table keeps its rows and
        // the status line says why.
        if (!reach()) {
            status_->setStyleSheet(QStringLiteral("color: rgb(190, 0, 0);"));
            status_->setText(
                QStringLiteral("检核范围“%1”应为大于 0 的数（米）").arg(reach_->text().trimmed()));
            return;
        }
        std::unique_ptr<QSettings> settings = env_.settings();
        settings->beginGroup(kSettingsSection);
        settings->setValue(kBatchReachKey, reach_->text().trimmed());
        settings->endGroup();
        // The reach decides which points are checked at all, so the rows have to be computed
        // again.
        recheck();
    });
    // When the document reports a check, the points already read are measured against its current
    // route without opening the file again.
    connect(doc_, &RouteDocument::checked, this, &BatchCheckDialog::recheck);
}

void BatchCheckDialog::setFormat(int index) {
    format_->setCurrentIndex(index);
}

QStringList BatchCheckDialog::skipped() const {
    QStringList out;
    for (int k = 0; k < skipped_->count(); ++k)
        out << skipped_->item(k)->text();
    return out;
}

QString BatchCheckDialog::statusText() const {
    return status_->text();
}

void BatchCheckDialog::chooseFile() {
    std::unique_ptr<QSettings> s = env_.settings();
    s->beginGroup(kSettingsSection);
    QString folder = s->value(kBatchFolderKey).toString();
    s->endGroup();
    // The folder last used comes first, then the route's own folder when a function for it has
    // been set, then the home directory.
    if (folder.isEmpty()) folder = routeFolder_ ? routeFolder_() : QDir::homePath();
    QFileDialog dialog(this, QStringLiteral("打开实测点文件"), folder);
    dialog.setObjectName(QStringLiteral("OpenPointsDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("点文件 (*.dat *.csv *.txt)"), QStringLiteral("所有文件 (*)")});
    prepareFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    openFile(dialog.selectedFiles().front());
}

bool BatchCheckDialog::openFile(const QString& file) {
    using exchange::PointFormat;
    using exchange::PointOrder;
    int choice = format_->currentIndex();
    // The extension counts just when the user has made no choice. A .txt is refused here, as the
    // order of its columns cannot be told from its name.
    if (choice == 0) {
        const QString ext = QFileInfo(file).suffix().toLower();
        if (ext == QLatin1String("dat"))
            choice = 1;
        else if (ext == QLatin1String("csv"))
            choice = 2;
        else {
            showMessage(
                this,
                QStringLiteral("看不出文件“%1”的格式：请在“格式”中选择（CASS、表格 CSV 或仪器文本的列序）。")
                    .arg(QFileInfo(file).fileName()),
                QMessageBox::Warning);
            return false;
        }
    }
    const PointFormat format = choice == 1   ? PointFormat::CassDat
                               : choice == 2 ? PointFormat::SpreadsheetCsv
                                             : PointFormat::Controller;
    const PointOrder orders[] = {PointOrder::PNEZD, PointOrder::PENZD, PointOrder::PNE, PointOrder::PEN};
    // Choices 3 to 6 map to entries 0 to 3, so 5 gives orders[2], PNE. The other formats pass
    // PNEZD.
    const PointOrder order = choice >= 3 ? orders[choice - 3] : PointOrder::PNEZD;
    const exchange::PointFileReading read = exchange::readPointFile(platform::toPath(file), format, order);
    // Returning here leaves the points, the table and the settings of the previous file in place.
    if (read.failure) {
        showMessage(this, QStringLiteral("不能读入点文件：") + qs(exchange::describe(*read.failure)),
                    QMessageBox::Warning);
        return false;
    }
    std::unique_ptr<QSettings> s = env_.settings();
    s->beginGroup(kSettingsSection);
    // Stores the entry selected and not the format worked out from the extension, so that "by
    // extension" remains selected next time.
    s->setValue(kBatchFormatKey, format_->currentIndex());
    s->setValue(kBatchFolderKey, QFileInfo(file).absolutePath());
    s->endGroup();
    s->sync();
    file_ = file;
    points_ = read.points;
    skipped_->clear();
    unread_ = static_cast<int>(read.skipped.size()); // the count line of a CASS file is no row unread
    for (const exchange::FileDiagnostic& d : read.notes)
        skipped_->addItem(QStringLiteral("注意：") + qs(exchange::describe(d)));
    for (const exchange::FileDiagnostic& d : read.skipped)
        skipped_->addItem(QStringLiteral("未读入：") + qs(exchange::describe(d)));
    if (read.countLine) skipped_->addItem(QStringLiteral("第1行是点数（CASS 的计数行），已跳过"));
    // Comes after the file name, the points and the unread count are set, because the status line
    // is made from them.
    recheck();
    return true;
}

void BatchCheckDialog::recheck() {
    // Holding the shared pointer keeps this route alive for the whole check, even if the document
    // replaces its own.
    const std::shared_ptr<const route::Route> route = doc_->route();
    if (file_.isEmpty()) return;
    // Text that is not a number falls back to 0.05 for the computation; applyTolerance() at the
    // end reports it.
    const double tolerance = parseNumber(tolerance_->text().trimmed().toStdString()).value_or(0.05);
    if (!route) {
        // The rows belong to a route that no longer holds, so they are cleared. points_ stays, and
        // the next usable route brings the table back.
        model_->setRows({}, false, tolerance);
        status_->setText(QStringLiteral("没有线路，或线路表中有错误：改正后再检核。"));
        export_->setEnabled(false);
        return;
    }
    const bool slopes = routeHasSlopes(*route);
    model_->setRows(batchCheck(*route, points_, tolerance, reach().value_or(kDefaultCheckReach)), slopes,
                    tolerance);
    table_->resizeColumnsToContents();
    export_->setEnabled(model_->rowCount() > 0);
    // Runs last because it counts the new rows for the status line.
    applyTolerance();
}

std::optional<double> BatchCheckDialog::reach() const {
    const std::optional<double> v = parseNumber(reach_->text().trimmed().toStdString());
    // Written as a negated comparison so that a NaN is refused along with zero and negative
    // values.
    if (!v || !(*v > 0)) return std::nullopt;
    return v;
}

void BatchCheckDialog::applyTolerance() {
    const QString t = tolerance_->text().trimmed();
    const std::optional<double> v = parseNumber(t.toStdString());
    // Zero is allowed and then marks every formation point whose difference is not exactly 0.
    // After a refused entry the model keeps its tolerance and nothing is stored.
    if (!v || *v < 0) {
        status_->setStyleSheet(QStringLiteral("color: rgb(190, 0, 0);"));
        status_->setText(QStringLiteral("限差“%1”应为不小于 0 的数（米）").arg(t));
        return;
    }
    model_->setTolerance(*v);
    std::unique_ptr<QSettings> s = env_.settings();
    s->beginGroup(kSettingsSection);
    s->setValue(kBatchToleranceKey, t);
    s->endGroup();
    // Takes away the red left by an earlier refused entry.
    status_->setStyleSheet(QString());
    if (file_.isEmpty()) return;
    int outside = 0;
    // Counts points without a foot. Such a point may also be farther than the reach from the
    // route's end, and is then included in both numbers below.
    for (const BatchCheckRow& r : model_->rows())
        if (!r.nearest) ++outside;
    status_->setText(
        QStringLiteral(
            "%1：%2 个点，%3 个高差超出限差 %4 米，%5 个不在线路上，%6 个超出检核范围，%7 行未读入")
            .arg(QFileInfo(file_).fileName())
            .arg(model_->rowCount())
            .arg(model_->beyondTolerance())
            .arg(qs(formatFixed(*v, 3)))
            .arg(outside)
            .arg(model_->beyondReach())
            .arg(unread_));
}

void BatchCheckDialog::chooseExport() {
    std::unique_ptr<QSettings> s = env_.settings();
    s->beginGroup(kSettingsSection);
    QString folder = s->value(kBatchFolderKey).toString();
    s->endGroup();
    if (folder.isEmpty()) folder = routeFolder_ ? routeFolder_() : QDir::homePath();
    // The suggested name comes from the points file: site.dat gives site-检核.csv, in the folder
    // that file was opened from.
    QFileDialog dialog(
        this, QStringLiteral("导出检核结果"),
        QDir(folder).filePath(QFileInfo(file_).completeBaseName() + QStringLiteral("-检核.csv")));
    dialog.setObjectName(QStringLiteral("ExportCheckDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("CSV 文件 (*.csv)")});
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    prepareFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    exportTo(dialog.selectedFiles().front());
}

bool BatchCheckDialog::exportTo(const QString& file) {
    // Writing reports failure by throwing; it is turned into a message and false here, so callers
    // need no handler of their own.
    try {
        writeBatchCsv(file, *model_);
    } catch (const std::exception& e) {
        showMessage(this, QStringLiteral("导出失败，文件未写入：") + qs(e.what()), QMessageBox::Warning);
        return false;
    }
    // Replaces the counts of the check until the next recheck() or applyTolerance() writes them
    // again.
    status_->setText(
        QStringLiteral("已导出 %1 行：%2").arg(model_->rowCount()).arg(QDir::toNativeSeparators(file)));
    return true;
}

} // namespace cheheng
