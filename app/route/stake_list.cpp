/*
 * Turns the dialog's typed fields into route::StakeListOptions, streams a route::StakeList into
 * the chosen kind of file, runs such work on a thread of its own, and serves the list to a table
 * view. Writer and preview both draw rows one at a time with next(), so the list need not be built
 * in memory first. The preview copies the stream as it walks forward and recomputes a requested
 * row from the nearest copy before it. A running task and the window share two atomics; the job's
 * result fields are read only after the thread has ended.
 */
#include "stake_list.h"

#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "core/angle_text.h"
#include "core/number_text.h"
#include "core/station_text.h"
#include "exchange/stake_files.h"
#include "exchange/stake_workbook.h"
#include "exchange/text_file.h"
#include "plan_view.h"
#include "platform.h"
#include "route_models.h"
#include "route_queries.h"
#include "shown_text.h"

namespace cheheng {
namespace {

QString quoted(const QString& text) {
    return QStringLiteral("“") + text + QStringLiteral("”");
}

// The items of a list field: separated by commas (ASCII or full-width), 、, ； or blanks.
QStringList listItems(const QString& text) {
    // A run of separators counts as one, so "-7.5, 7.5" gives two items. SkipEmptyParts drops the
    // empty pieces that a leading or trailing separator would leave.
    static const QRegularExpression separators(QStringLiteral("[,，、;；\\s]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

// Sets `error` only on failure, so callers clear it beforehand. The message names the field given
// in `what`, quotes the trimmed text and adds the parser's reason.
std::optional<route::StationValue> stationField(const QString& text, const QString& what, QString& error) {
    const StationParse p = parseStation(text.trimmed().toStdString());
    if (!p.station) error = what + quoted(text.trimmed()) + QStringLiteral("：") + qs(p.error);
    return p.station;
}

// An offset: signed metres (left negative), or 左/右 and the size.
std::optional<double> offsetItem(const QString& item, QString& error) {
    // `item` stays as typed for the messages, while `t` loses its side mark. 左7.5 becomes sign -1
    // and "7.5", so -7.5; a plain -7.5 keeps sign 1 and its own minus.
    QString t = item;
    double sign = 1;
    if (t.startsWith(QStringLiteral("左")) || t.startsWith(QStringLiteral("右"))) {
        sign = t.startsWith(QStringLiteral("左")) ? -1 : 1;
        t = t.mid(1);
        // With both a side and a sign, 左-7.5 would come out as +7.5 through the multiplication
        // below, so the pair is refused.
        if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
            error = QStringLiteral("边桩偏距") + quoted(item) + QStringLiteral("：写了左右就不要再写正负号");
            return std::nullopt;
        }
    }
    const std::optional<double> v = parseNumber(t.toStdString());
    if (!v) {
        error = QStringLiteral("边桩偏距") + quoted(item) +
                QStringLiteral("不是数字（左为负、右为正，也可写 左7.5、右7.5）");
        return std::nullopt;
    }
    return sign * *v;
}

constexpr std::size_t kLeastStride = 256;
constexpr std::size_t kMostCheckpoints = 128;
constexpr std::size_t kBlocksKept = 8;
// The clock is read after each batch of 64 rows, so a slice can run somewhat past this.
constexpr int kSliceMilliseconds = 6;

} // namespace

// ---- Options ------------------------------------------------------------------------------

std::optional<route::StakeListOptions> stakeListOptions(const StakeListFields& f, QString& error) {
    // Fields are read in a fixed order and the first that fails ends the work, so `error` holds a
    // single message. An empty from or to leaves its option unset.
    route::StakeListOptions o;
    error.clear();
    if (!f.from.trimmed().isEmpty()) {
        o.from = stationField(f.from, QStringLiteral("起点桩号"), error);
        if (!o.from) return std::nullopt;
    }
    if (!f.to.trimmed().isEmpty()) {
        o.to = stationField(f.to, QStringLiteral("终点桩号"), error);
        if (!o.to) return std::nullopt;
    }
    const QString interval = f.interval.trimmed();
    const std::optional<double> step = parseNumber(interval.toStdString());
    if (!step) {
        error = interval.isEmpty() ? QStringLiteral("请输入桩距")
                                   : QStringLiteral("桩距") + quoted(interval) + QStringLiteral("不是数字");
        return std::nullopt;
    }
    o.interval = *step;
    o.mode = f.fromStart ? route::IntervalMode::FromStart : route::IntervalMode::WholeStations;
    o.keyPoints = f.keyPoints;
    for (const QString& item : listItems(f.extra)) {
        const std::optional<route::StationValue> s = stationField(item, QStringLiteral("加桩"), error);
        if (!s) return std::nullopt;
        o.extra.push_back(*s);
    }
    // Offsets are read only in this mode, so unreadable text left in their box does not block a
    // list without side stakes or one along the edges.
    if (f.sides == SideStakes::Offsets) {
        const QStringList items = listItems(f.offsets);
        if (items.isEmpty()) {
            error = QStringLiteral("请输入边桩偏距（左为负、右为正，如 -7.5, 7.5）");
            return std::nullopt;
        }
        for (const QString& item : items) {
            const std::optional<double> v = offsetItem(item, error);
            if (!v) return std::nullopt;
            o.offsets.push_back(*v);
        }
    }
    o.edges = f.sides == SideStakes::Edges;
    // An empty skew field leaves o.skew at the value the options start with.
    if (f.sides != SideStakes::None && !f.skew.trimmed().isEmpty()) {
        const AngleParse a = parseAngle(f.skew.trimmed().toStdString());
        if (!a.degrees) {
            error = QStringLiteral("斜交角") + quoted(f.skew.trimmed()) + QStringLiteral("：") + qs(a.error);
            return std::nullopt;
        }
        o.skew = *a.degrees;
    }
    return o;
}

// ---- Files ------------------------------------------------------------------------------

QStringList stakeFileFormatNames() {
    // Each name's position is its StakeFileFormat value: the dialog fills its box from this list
    // and casts the chosen index back to the enum. Both must change together.
    return {QStringLiteral("逐桩坐标表 CSV（点名,桩号,偏距,X,Y,高程,方位角,标签）"),
            QStringLiteral("CASS 坐标数据 .dat（点名,编码,Y,X,H）"),
            QStringLiteral("表格点文件 CSV（点名,编码,X,Y,H）"),
            QStringLiteral("仪器文本 PNEZD"),
            QStringLiteral("仪器文本 PENZD"),
            QStringLiteral("仪器文本 PNE"),
            QStringLiteral("仪器文本 PEN"),
            QStringLiteral("逐桩坐标表工作簿 .xlsx（每桩一行）")};
}

QString stakeFileSuffix(StakeFileFormat format) {
    switch (format) {
    case StakeFileFormat::StakeTable:
    case StakeFileFormat::PointCsv:
        return QStringLiteral("csv");
    case StakeFileFormat::CassDat:
        return QStringLiteral("dat");
    case StakeFileFormat::Workbook:
        return QStringLiteral("xlsx");
    default:
        return QStringLiteral("txt");
    }
}

exchange::PointFileOptions pointFileOptions(const StakeFileSettings& s) {
    exchange::PointFileOptions o;
    switch (s.format) {
    // writeStakeFile handles the stake table and the workbook before it would call this, so for
    // those two the CASS options are only a filler.
    case StakeFileFormat::StakeTable:
    case StakeFileFormat::Workbook:
    case StakeFileFormat::CassDat:
        o = exchange::cassDatFile();
        break;
    case StakeFileFormat::PointCsv:
        o = exchange::spreadsheetCsvFile();
        break;
    case StakeFileFormat::Pnezd:
        o = exchange::controllerFile(exchange::PointOrder::PNEZD, s.separator, s.encoding);
        break;
    case StakeFileFormat::Penzd:
        o = exchange::controllerFile(exchange::PointOrder::PENZD, s.separator, s.encoding);
        break;
    case StakeFileFormat::Pne:
        o = exchange::controllerFile(exchange::PointOrder::PNE, s.separator, s.encoding);
        break;
    case StakeFileFormat::Pen:
        o = exchange::controllerFile(exchange::PointOrder::PEN, s.separator, s.encoding);
        break;
    }
    // Set after the switch, because each case replaces `o` whole and would drop an earlier value.
    o.decimals = std::clamp(s.decimals, 0, 9);
    return o;
}

std::size_t writeStakeFile(const QString& file, const StakeFileSettings& settings, route::StakeList list,
                           JobControl& control) {
    // `list` came by value, so the caller's stream does not move. Rows start wherever the copy
    // stands, which is why callers pass one taken at the start.
    route::StakeRow row;
    std::size_t n = 0;
    // One row from the stream, with a look at the control every row.
    auto next = [&]() {
        // The exception passes out through the exchange writer, so that the old file is kept.
        // Relaxed order is enough, as the flag guards no other data.
        if (control.cancel.load(std::memory_order_relaxed)) throw JobCancelled{};
        if (!list.next(row)) return false;
        // Reported at rows 256, 512, 768 and so on; the final 1 is set once the writer has
        // returned.
        if ((++n & 255) == 0) control.progress(list.progress());
        return true;
    };
    if (settings.format == StakeFileFormat::Workbook) {
        exchange::requireStakeSheetFits(list);
        // Into the file as the rows come; a cancel, up to the last row, leaves the
        // old file.
        exchange::writeStakeWorkbook(platform::toPath(file), list.options(), list.edgeNames(),
                                     [&](route::StakeRow& into) {
                                         if (!next()) {
                                             // A cancel may arrive after `next` has looked at the
                                             // flag and found the list at its end. This second
                                             // look catches it before the writer hears that the
                                             // rows are over.
                                             if (control.cancel.load()) throw JobCancelled{};
                                             return false;
                                         }
                                         into = row;
                                         return true;
                                     });
    } else if (settings.format == StakeFileFormat::StakeTable) {
        exchange::writeFileReplacing(platform::toPath(file), [&](std::ostream& out) {
            out << exchange::byteOrderMark(exchange::Encoding::Utf8Bom);
            exchange::StakeTableWriter writer(out, {settings.kNotation, settings.dms, "\r\n"});
            while (next())
                writer.write(row);
        });
    } else {
        exchange::writePointFile(platform::toPath(file), pointFileOptions(settings),
                                 [&](exchange::PointRecord& point) {
                                     if (!next()) return false;
                                     exchange::stakePoint(row, point);
                                     return true;
                                 });
    }
    control.progress(1);
    return n;
}

// ---- Work beside the window ---------------------------------------------------------------

BackgroundJob::BackgroundJob(QObject* parent) : QObject(parent) {}

BackgroundJob::~BackgroundJob() {
    // The thread may still be running, or be finished with its queued `ended` not yet delivered.
    // Either way it is freed here and finished() is not emitted.
    if (thread_) {
        cancel();
        thread_->wait();
        delete thread_;
    }
}

bool BackgroundJob::start(std::function<void(JobControl&)> task) {
    if (thread_) return false;
    control_.cancel.store(false);
    control_.permille.store(0);
    cancelled_ = false;
    error_.clear();
    // A stop and a std::exception become fields here, since an exception leaving the thread's
    // function would end the program. The fields need no lock: `ended` waits for the thread before
    // it reads them.
    thread_ = QThread::create([this, task = std::move(task)] {
        try {
            task(control_);
        } catch (const JobCancelled&) {
            cancelled_ = true;
        } catch (const std::exception& e) {
            error_ = QString::fromUtf8(e.what());
        }
    });
    // The thread emits finished() from within itself; the queued connection brings `ended` to the
    // job's own thread through the event loop.
    connect(thread_, &QThread::finished, this, &BackgroundJob::ended, Qt::QueuedConnection);
    thread_->start();
    return true;
}

bool BackgroundJob::wait(int milliseconds) {
    if (!thread_) return true;
    // -1 waits without limit. Afterwards running() stays true and start() refuses until the event
    // loop has delivered `ended`.
    return thread_->wait(QDeadlineTimer(milliseconds));
}

void BackgroundJob::ended() {
    if (!thread_) return;
    // finished() is emitted just before the thread has fully ended, and deleting a QThread that
    // still runs is fatal.
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    emit finished(cancelled_, error_);
}

// ---- The preview ----------------------------------------------------------------------------

StakePreviewModel::StakePreviewModel(QObject* parent)
    : QAbstractTableModel(parent), slice_(new QTimer(this)) {
    // With interval 0 the timer fires whenever the event loop has dealt with its pending events.
    slice_->setInterval(0);
    connect(slice_, &QTimer::timeout, this, &StakePreviewModel::walkSlice);
}

void StakePreviewModel::clear() {
    beginResetModel();
    slice_->stop();
    route_.reset();
    start_.reset();
    walker_.reset();
    checkpoints_.clear();
    blocks_.clear();
    gathering_.reset();
    marks_.reset();
    waiting_.reset();
    total_ = stations_ = walkedRows_ = 0;
    walking_ = false;
    endResetModel();
}

void StakePreviewModel::setList(std::shared_ptr<const route::Route> route,
                                const route::StakeListOptions& options) {
    // The old list goes first, and both streams are made outside a reset, so options that are
    // refused leave an empty model in a consistent state.
    clear();
    if (!route) return;
    route::StakeList list(*route, options); // throws for options the route refuses
    route::StationList stations(*route, options);
    beginResetModel();
    route_ = std::move(route);
    total_ = list.countRows();
    route::StakeStation s;
    // Counted with a separate stream, because a station with side stakes fills several rows and
    // total_ does not tell how many stations there are.
    while (stations.next(s))
        ++stations_;
    // Rounded up so that the stride grows with the list: 100,000 rows give 782, while 10,000 rows
    // would give 79 and so get 256, with 40 copies.
    stride_ = std::max(kLeastStride, (total_ + kMostCheckpoints - 1) / kMostCheckpoints);
    start_.emplace(list);
    walker_.emplace(std::move(list));
    // The extra place is needed at an exact multiple too: 512 rows at stride 256 give copies
    // before rows 0 and 256 and one at the end.
    checkpoints_.reserve(total_ / stride_ + 1);
    gathering_ = std::make_shared<StakeMarks>();
    walking_ = true;
    endResetModel();
    // The first rows at once, the rest in slices.
    walkSlice();
    if (walking_) slice_->start();
}

void StakePreviewModel::setAnglesDms(bool dms) {
    if (dms == dms_) return;
    dms_ = dms;
    // Without rows the last index would be row -1, hence the test.
    if (total_ > 0) emit dataChanged(index(0, Azimuth), index(rowCount() - 1, Azimuth));
}

double StakePreviewModel::walkProgress() const {
    return total_ == 0 ? 1.0 : static_cast<double>(walkedRows_) / static_cast<double>(total_);
}

void StakePreviewModel::walkSlice() {
    if (!walking_ || !walker_) {
        slice_->stop();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    route::StakeRow row;
    StakeMarks& marks = *gathering_;
    bool more = true;
    while (more) {
        for (int k = 0; k < 64 && more; ++k) {
            // The copy has to be taken before next() moves the walker, or its block would start
            // one row late.
            if (walkedRows_ % stride_ == 0 && checkpoints_.size() == walkedRows_ / stride_)
                checkpoints_.push_back(*walker_);
            more = walker_->next(row);
            if (!more) break;
            ++walkedRows_;
            if (row.centre()) {
                marks.centre.push_back(row.point);
                if (row.elevation) marks.elevations.emplace_back(row.station.distance, *row.elevation);
            } else {
                marks.side.push_back(row.point);
            }
        }
        if (clock.elapsed() >= kSliceMilliseconds) break;
    }
    if (!more) {
        walking_ = false;
        slice_->stop();
        walker_.reset();
        marks_ = gathering_;
        gathering_.reset();
    }
    if (waiting_) {
        // A copy serves its whole block, even rows not yet walked: with stride 256 and 3 copies,
        // rows up to 767 can be computed once the walker stands at row 512.
        const std::size_t reached = checkpoints_.size() * stride_;
        if (!walking_ || waiting_->second < reached) {
            const auto [lo, hi] = *waiting_;
            // Cleared before the signal, because a slot that asks for rows further on may record a
            // new range through row().
            waiting_.reset();
            emit dataChanged(index(static_cast<int>(lo), 0),
                             index(static_cast<int>(std::min(hi, total_ - 1)), Columns - 1));
        }
    }
    emit walkAdvanced();
    if (!walking_) emit walkDone();
}

// The pointer leads into a kept block and holds until newer blocks push that one out or the list
// is cleared, so use it at once. With stride 256, row 1000 is place 232 of block 3.
const route::StakeRow* StakePreviewModel::row(std::size_t at) const {
    if (at >= total_) return nullptr;
    const std::size_t b = at / stride_;
    for (const Block& block : blocks_)
        if (block.index == b) return &block.rows[at - b * stride_];
    if (b >= checkpoints_.size()) {
        // Requests merge into one range from the lowest to the highest row, answered by a single
        // dataChanged.
        if (waiting_)
            waiting_ = std::pair{std::min(waiting_->first, at), std::max(waiting_->second, at)};
        else
            waiting_ = std::pair{at, at};
        return nullptr;
    }
    Block block;
    block.index = b;
    // Rows are drawn from a copy, so the checkpoint itself stays at the start of its block for
    // later requests.
    route::StakeList list = checkpoints_[b];
    const std::size_t n = std::min(stride_, total_ - b * stride_);
    block.rows.resize(n);
    for (std::size_t k = 0; k < n; ++k)
        if (!list.next(block.rows[k])) {
            block.rows.resize(k);
            break;
        }
    blocks_.push_front(std::move(block));
    if (blocks_.size() > kBlocksKept) blocks_.pop_back();
    const Block& made = blocks_.front();
    return at - b * stride_ < made.rows.size() ? &made.rows[at - b * stride_] : nullptr;
}

int StakePreviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(std::min<std::size_t>(total_, INT32_MAX));
}

int StakePreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Columns;
}

QString StakePreviewModel::text(const route::StakeRow& r, int column) const {
    switch (column) {
    case Name:
        return qs(exchange::stakePointName(r.station.station, r.offset));
    case Station:
        return qs(formatStation(r.station.station, 3));
    case Offset:
        return r.centre() ? QString() : offsetText(r.offset);
    case X:
        return qs(formatFixed(r.point.x, 3));
    case Y:
        return qs(formatFixed(r.point.y, 3));
    case Elevation:
        return r.elevation ? qs(formatFixed(*r.elevation, 3)) : QString();
    case Azimuth:
        return angleText(r.azimuth, dms_);
    case Tag:
        return qs(r.station.tag);
    default:
        return {};
    }
}

QVariant StakePreviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // Answered before the row is looked up, so asking for alignment neither computes a block nor
    // records a wait.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(index.column() == Name || index.column() == Tag
                                       ? Qt::AlignLeft | Qt::AlignVCenter
                                       : Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    const route::StakeRow* r = row(static_cast<std::size_t>(index.row()));
    if (!r) {
        if (role == Qt::ToolTipRole) return QStringLiteral("正在计算……");
        return index.column() == Name ? QStringLiteral("…") : QString();
    }
    if (role == Qt::ToolTipRole)
        return index.column() == Offset && !r->centre() && r->skew != 90
                   ? QVariant(QStringLiteral("斜交角 ") + angleText(r->skew, dms_))
                   : QVariant();
    return text(*r, index.column());
}

QVariant StakePreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    static const char* const names[] = {"点名", "桩号", "偏距", "X", "Y", "设计高程", "方位角", "标签"};
    return section >= 0 && section < Columns ? QString::fromUtf8(names[section]) : QVariant();
}

} // namespace cheheng
