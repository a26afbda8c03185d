// The route window's stake list, print and batch check, and the route file changed
// on disk: stake files read back through exchange's readers, a cancel that leaves
// no file, the virtual preview against the library's own stream, a PDF with its
// pages, the batch check's rows against computations of our own, and the question
// asked when the window comes back to a route whose file another program changed.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <cmath>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

#include "batch_check.h"
#include "core/number_text.h"
#include "core/station_text.h"
#include "dialog_driver.h"
#include "exchange/csv.h"
#include "exchange/point_files.h"
#include "exchange/text_encoding.h"
#include "main_window.h"
#include "plan_view.h"
#include "platform.h"
#include "profile_view.h"
#include "record/xlsx_workbook.h"
#include "route_document.h"
#include "route_menu.h"
#include "route_models.h"
#include "route_queries.h"
#include "route_test_data.h"
#include "route_window.h"
#include "route_window_fixture.h"
#include "stake_list_dialog.h"
#include "test_environment.h"

using cheheng::BatchCheckDialog;
using cheheng::MainWindow;
using cheheng::RouteTableKind;
using cheheng::RouteWindow;
using cheheng::StakeListDialog;
using cheheng::test::DialogDriver;

namespace {

constexpr double kPi = 3.14159265358979323846;

QString f3(double v) {
    return QString::fromStdString(cheheng::formatFixed(v, 3));
}

// A point on the first element, a straight: `along` metres from K7+000 and
// `offset` square to it (right positive), computed here from the table's start.
QPointF onFirstStraight(double along, double offset) {
    const double az = cheheng::test::kStartAzimuth * kPi / 180, right = az + kPi / 2;
    return {cheheng::test::kStartX + along * std::cos(az) + offset * std::cos(right),
            cheheng::test::kStartY + along * std::sin(az) + offset * std::sin(right)};
}

// The design elevation on the first grade (+1% from 100 at K7+000, up to the crest's
// start at K8+337.5), falling 2% to either side.
double designOnFirstGrade(double along, double offset) {
    return 100 + 0.01 * along - 0.02 * std::abs(offset);
}

// Pages of a PDF file: its page objects.
int pdfPages(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = f.readAll();
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    return static_cast<int>(QString::fromLatin1(bytes).count(page));
}

QByteArray fileBytes(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool sameRow(const cheheng::route::StakeRow& a, const cheheng::route::StakeRow& b) {
    return a.station.index == b.station.index && a.side == b.side && a.station.tag == b.station.tag &&
           a.point.x == b.point.x && a.point.y == b.point.y && a.elevation == b.elevation &&
           a.azimuth == b.azimuth && a.offset == b.offset;
}

} // namespace

class StakeWindowTest : public QObject, public cheheng::test::RouteWindowFixture {
    Q_OBJECT

    cheheng::RouteTableModel* model(RouteTableKind kind) { return routes->document()->table(kind); }
    void paste(RouteTableKind kind, const QString& text) {
        cheheng::RouteTableModel* m = model(kind);
        QVERIFY(m->isBlank());
        QVERIFY(m->paste(m->index(0, 0), text).isEmpty());
    }
    void typeRoute() {
        routes->document()->setPlanKind(RouteTableKind::Elements);
        paste(RouteTableKind::Elements, cheheng::test::kPublishedElements);
        paste(RouteTableKind::Profile, cheheng::test::kProfile);
        paste(RouteTableKind::Sections, cheheng::test::kSections);
        QVERIFY(routes->document()->route());
    }
    // The stake dialog with the fields given, its walk done.
    StakeListDialog* stakes(cheheng::StakeListFields fields) {
        StakeListDialog* d = routes->showStakeList();
        d->setFields(fields);
        if (!d->applyOptions()) qWarning("the stake list was refused");
        if (!QTest::qWaitFor([&] { return d->model()->walked(); }, 60000)) qWarning("the walk did not end");
        return d;
    }
    static bool waitJob(StakeListDialog* d) {
        // The job's end is told on the window's thread.
        return QTest::qWaitFor([&] { return !d->job()->running(); }, 60000);
    }
    QString folder() {
        const QString dir = env->root.filePath(QStringLiteral("导出"));
        QDir().mkpath(dir);
        return dir;
    }

  private slots:
    void init() { openWindows(true); }
    void cleanup() { closeWindows(); }

    void everyFormatReadsBackThroughTheReaders() {
        typeRoute();
        cheheng::StakeListFields fields;
        fields.interval = QStringLiteral("50");
        fields.keyPoints = true;
        fields.sides = cheheng::SideStakes::Offsets;
        fields.offsets = QStringLiteral("左7.5, 7.5");
        StakeListDialog* d = stakes(fields);
        const std::size_t rows = d->model()->rows();
        // 3100.413 m: K7+000 … K10+100 every 50 m (63) and the end, four key points
        // between them (ZH, HY, YH, HZ; QZ is not a key point of an element table),
        // the profile's crest with its two ends; three stakes each.
        QVERIFY2(rows % 3 == 0 && rows / 3 >= 64 + 4, qPrintable(QString::number(rows)));

        // The library's rows, for what every file must hold.
        std::vector<cheheng::route::StakeRow> expected;
        {
            cheheng::route::StakeList list = *d->model()->list();
            cheheng::route::StakeRow r;
            while (list.next(r))
                expected.push_back(r);
        }
        QCOMPARE(expected.size(), rows);

        using cheheng::StakeFileFormat;
        using cheheng::exchange::PointFormat;
        using cheheng::exchange::PointOrder;
        struct Case {
            StakeFileFormat format;
            PointFormat readAs;
            PointOrder order;
            cheheng::exchange::Separator separator;
            cheheng::exchange::Encoding encoding;
            bool heights;
        } cases[] = {
            {StakeFileFormat::StakeTable, PointFormat::SpreadsheetCsv, PointOrder::PNEZD,
             cheheng::exchange::Separator::Comma, cheheng::exchange::Encoding::Utf8Bom, true},
            {StakeFileFormat::CassDat, PointFormat::CassDat, PointOrder::PNEZD,
             cheheng::exchange::Separator::Comma, cheheng::exchange::Encoding::Gbk, true},
            {StakeFileFormat::PointCsv, PointFormat::SpreadsheetCsv, PointOrder::PNEZD,
             cheheng::exchange::Separator::Comma, cheheng::exchange::Encoding::Utf8Bom, true},
            {StakeFileFormat::Pnezd, PointFormat::Controller, PointOrder::PNEZD,
             cheheng::exchange::Separator::Blanks, cheheng::exchange::Encoding::Utf8, true},
            {StakeFileFormat::Penzd, PointFormat::Controller, PointOrder::PENZD,
             cheheng::exchange::Separator::Comma, cheheng::exchange::Encoding::Gbk, true},
            {StakeFileFormat::Pne, PointFormat::Controller, PointOrder::PNE,
             cheheng::exchange::Separator::Comma, cheheng::exchange::Encoding::Gbk, false},
            {StakeFileFormat::Pen, PointFormat::Controller, PointOrder::PEN,
             cheheng::exchange::Separator::Blanks, cheheng::exchange::Encoding::Gbk, false},
        };
        const QPointF k8 = onFirstStraight(1000, -7.5);
        for (const Case& c : cases) {
            cheheng::StakeFileSettings s;
            s.format = c.format;
            s.separator = c.separator;
            s.encoding = c.encoding == cheheng::exchange::Encoding::Utf8 ? c.encoding
                                                                         : cheheng::exchange::Encoding::Gbk;
            s.decimals = 4;
            d->setFileSettings(s);
            const QString file =
                QDir(folder()).filePath(QStringLiteral("逐桩%1.").arg(static_cast<int>(c.format)) +
                                        cheheng::stakeFileSuffix(c.format));
            QVERIFY(d->exportTo(file));
            QVERIFY(waitJob(d));
            QVERIFY2(d->statusText().startsWith(QStringLiteral("已导出 %1 个点").arg(rows)),
                     qPrintable(d->statusText()));
            const cheheng::exchange::PointFileReading read =
                cheheng::exchange::readPointFile(cheheng::platform::toPath(file), c.readAs, c.order);
            QVERIFY(!read.failure);
            QVERIFY2(read.skipped.empty(), qPrintable(QString::number(static_cast<int>(c.format))));
            QCOMPARE(read.points.size(), rows);
            // The stakes' names are ASCII: GBK and UTF-8 read alike; the BOM is what tells.
            QCOMPARE(fileBytes(file).startsWith("\xEF\xBB\xBF"),
                     c.encoding == cheheng::exchange::Encoding::Utf8Bom);
            const double tolerance = 5e-5; // four decimals
            for (std::size_t k = 0; k < rows; ++k) {
                const auto& p = read.points[k];
                const auto& e = expected[k];
                QCOMPARE(
                    QString::fromStdString(p.name),
                    QString::fromStdString(cheheng::exchange::stakePointName(e.station.station, e.offset)));
                QVERIFY(std::abs(p.x - e.point.x) <= tolerance && std::abs(p.y - e.point.y) <= tolerance);
                if (c.heights) {
                    QCOMPARE(p.h.has_value(), e.elevation.has_value());
                    if (p.h) QVERIFY(std::abs(*p.h - *e.elevation) <= tolerance);
                }
            }
            // And one stake against a computation of our own: K8+000 left 7.5 on the straight.
            const auto at = std::find_if(read.points.begin(), read.points.end(),
                                         [](const auto& p) { return p.name == "K8+000-L7.5"; });
            QVERIFY(at != read.points.end());
            QVERIFY(std::abs(at->x - k8.x()) < 1e-4 && std::abs(at->y - k8.y()) < 1e-4);
            if (c.heights) QVERIFY(std::abs(*at->h - designOnFirstGrade(1000, -7.5)) < 1e-4);
        }
        // The key points carry their codes in CASS: ZH at K8+552.052.
        const QByteArray cass = fileBytes(QDir(folder()).filePath(QStringLiteral("逐桩1.dat")));
        QVERIFY(cass.contains("\r\nK8+552.052,ZH,"));
        QVERIFY(!cass.startsWith("\xEF\xBB\xBF"));

        // The export defaults are kept for the next time.
        std::unique_ptr<QSettings> settings = env->settings();
        QCOMPARE(settings->value(QStringLiteral("StakeExport/Format")).toInt(),
                 static_cast<int>(StakeFileFormat::Pen));
        QCOMPARE(settings->value(QStringLiteral("StakeExport/Separator")).toInt(), 1);
        QCOMPARE(settings->value(QStringLiteral("StakeExport/Decimals")).toInt(), 4);
        QCOMPARE(settings->value(QStringLiteral("StakeList/Offsets")).toString(),
                 QStringLiteral("左7.5, 7.5"));
        QCOMPARE(QDir(settings->value(QStringLiteral("StakeExport/Folder")).toString()), QDir(folder()));
    }

    void theStakeWorkbookHasAStationARow() {
        typeRoute();
        cheheng::StakeListFields fields;
        fields.interval = QStringLiteral("100");
        fields.sides = cheheng::SideStakes::Offsets;
        fields.offsets = QStringLiteral("-7.5 7.5");
        StakeListDialog* d = stakes(fields);
        cheheng::StakeFileSettings s;
        s.format = cheheng::StakeFileFormat::Workbook;
        d->setFileSettings(s);
        const QString file = QDir(folder()).filePath(QStringLiteral("逐桩坐标表.xlsx"));
        QVERIFY(d->exportTo(file));
        QVERIFY(waitJob(d));
        {
            // The format chosen, the last in the list, comes back in a dialog made anew
            // (as at the next start).
            StakeListDialog again(env->environment(), routes->document(), routes);
            QCOMPARE(again.fileSettings().format, cheheng::StakeFileFormat::Workbook);
        }
        QCOMPARE(d->statusText(), QStringLiteral("已导出 %1 个桩号：%2")
                                      .arg(d->model()->stations())
                                      .arg(QDir::toNativeSeparators(file)));
        const cheheng::XlsxWorkbook book = cheheng::XlsxWorkbook::read(fileBytes(file).toStdString());
        std::size_t sheet = book.sheets().size();
        for (std::size_t k = 0; k < book.sheets().size(); ++k)
            if (book.sheets()[k].name == "逐桩坐标表") sheet = k;
        QVERIFY(sheet < book.sheets().size());
        const std::vector<cheheng::XlsxRow> rows = book.rows(sheet);
        QCOMPARE(rows.size(), d->model()->stations() + 1);
        std::map<std::string, int> column;
        for (const auto& [c, cell] : rows.front().cells)
            column[cell.text] = c;
        for (const char* h : {"桩号", "X", "Y", "高程", "左7.5 X", "右7.5 高程"})
            QVERIFY2(column.count(h), h);
        auto cellOf = [](const cheheng::XlsxRow& row, int c) {
            for (const auto& [k, cell] : row.cells)
                if (k == c) return cell;
            return cheheng::XlsxCell{};
        };
        const auto k8 = std::find_if(rows.begin(), rows.end(), [&](const cheheng::XlsxRow& r) {
            return cellOf(r, column["桩号"]).text == "K8+000.000";
        });
        QVERIFY(k8 != rows.end());
        const QPointF centre = onFirstStraight(1000, 0), left = onFirstStraight(1000, -7.5);
        QVERIFY(std::abs(cellOf(*k8, column["X"]).number - centre.x()) < 1e-4);
        QVERIFY(std::abs(cellOf(*k8, column["Y"]).number - centre.y()) < 1e-4);
        QVERIFY(std::abs(cellOf(*k8, column["左7.5 X"]).number - left.x()) < 1e-4);
        QVERIFY(std::abs(cellOf(*k8, column["右7.5 高程"]).number - designOnFirstGrade(1000, 7.5)) < 1e-4);
    }

    void aCancelLeavesNoFile() {
        typeRoute();
        cheheng::StakeListFields fields;
        fields.interval = QStringLiteral("0.005"); // 620,083 stations, two side stakes each
        fields.sides = cheheng::SideStakes::Edges;
        // Not waiting for the preview's walk: it goes on while the file is written.
        StakeListDialog* d = routes->showStakeList();
        d->setFields(fields);
        QVERIFY(d->applyOptions());
        QVERIFY(d->model()->rows() > 1'500'000);
        cheheng::StakeFileSettings s;
        s.format = cheheng::StakeFileFormat::CassDat;
        d->setFileSettings(s);

        // A new file: none is left.
        const QString fresh = QDir(folder()).filePath(QStringLiteral("新.dat"));
        QVERIFY(d->exportTo(fresh));
        // The window goes on while the file is written: its events come, the bar moves.
        auto* progress = d->findChild<QWidget*>(QStringLiteral("stakeProgress"));
        QVERIFY(progress && progress->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(d->job()->progress() > 0, 20000);
        QVERIFY(d->job()->running());
        auto* cancel = d->findChild<QPushButton*>(QStringLiteral("stakeCancel"));
        QVERIFY(cancel && cancel->isVisible());
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(waitJob(d));
        QVERIFY(!QFile::exists(fresh));
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList());
        QCOMPARE(d->statusText(), QStringLiteral("已取消，没有写入文件 ") + QDir::toNativeSeparators(fresh));

        // A file that was there keeps its bytes.
        const QString old = QDir(folder()).filePath(QStringLiteral("旧.dat"));
        {
            QFile f(old);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("1,,100.000,200.000,3.000\r\n");
        }
        QVERIFY(d->exportTo(old));
        QTRY_VERIFY_WITH_TIMEOUT(d->job()->progress() > 0, 20000);
        d->cancelJob();
        QVERIFY(waitJob(d));
        QCOMPARE(fileBytes(old), QByteArray("1,,100.000,200.000,3.000\r\n"));
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("旧.dat")});

        // And a PDF cancelled is no file either.
        const QString pdf = QDir(folder()).filePath(QStringLiteral("表.pdf"));
        QVERIFY(d->printPdfTo(pdf));
        QTRY_VERIFY_WITH_TIMEOUT(d->job()->progress() > 0, 20000);
        d->cancelJob();
        QVERIFY(waitJob(d));
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("旧.dat")});
    }

    void thePreviewIsVirtual() {
        typeRoute();
        cheheng::StakeListFields fields;
        fields.interval = QStringLiteral("0.031"); // 10⁵ stations
        fields.sides = cheheng::SideStakes::Offsets;
        fields.offsets = QStringLiteral("-3.75 3.75");
        fields.keyPoints = true;
        StakeListDialog* d = routes->showStakeList();
        d->setFields(fields);
        QVERIFY(d->applyOptions());
        cheheng::StakePreviewModel* m = d->model();
        // Counted at once, before the walk is done.
        cheheng::route::StakeList library = *m->list();
        QCOMPARE(static_cast<std::size_t>(m->rowCount()), library.countRows());
        // 100,013 multiples of 0.031 between K7+000 and K10+100.413, the two ends, and
        // no more than ten key points of the plan and the profile.
        QVERIFY2(m->stations() >= 100'015 && m->stations() <= 100'026,
                 qPrintable(QString::number(m->stations())));
        QCOMPARE(static_cast<std::size_t>(m->rowCount()), 3 * m->stations());

        // The last row asked for at once: shown as being computed, then there.
        const QModelIndex last = m->index(m->rowCount() - 1, 0);
        if (!m->walked()) {
            QCOMPARE(m->data(last).toString(), QStringLiteral("…"));
            QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
            QTRY_VERIFY_WITH_TIMEOUT(m->walked(), 30000);
            QVERIFY(!changed.isEmpty());
        }
        d->preview()->scrollToBottom();
        QCOMPARE(m->data(last).toString(),
                 QString::fromStdString(cheheng::exchange::stakePointName(
                     library.options().to.value_or(cheheng::route::StationValue{10100.413, 0}), 3.75)));
        QCOMPARE(m->data(m->index(m->rowCount() - 1, cheheng::StakePreviewModel::Station)).toString(),
                 QStringLiteral("K10+100.413"));
        // Few copies of the stream are kept, however long the list.
        QVERIFY(m->checkpoints() <= 129);

        // Rows picked at random match the library's rows, reached by its own stream.
        QRandomGenerator random(20261218);
        std::vector<std::size_t> picks{0, 1, m->rows() - 1};
        for (int k = 0; k < 6; ++k)
            picks.push_back(random.bounded(static_cast<quint32>(m->rows())));
        std::sort(picks.begin(), picks.end());
        cheheng::route::StakeRow r;
        std::size_t at = 0;
        for (std::size_t pick : picks) {
            while (at <= pick) {
                QVERIFY(library.next(r));
                ++at;
            }
            const cheheng::route::StakeRow* shown = m->row(pick);
            QVERIFY(shown);
            QVERIFY2(sameRow(*shown, r), qPrintable(QString::number(pick)));
            QCOMPARE(m->data(m->index(static_cast<int>(pick), cheheng::StakePreviewModel::X)).toString(),
                     f3(r.point.x));
            QCOMPARE(
                m->data(m->index(static_cast<int>(pick), cheheng::StakePreviewModel::Station)).toString(),
                QString::fromStdString(cheheng::formatStation(r.station.station, 3)));
        }

        // The stakes are in the plan and their elevations in the profile.
        const cheheng::StakeMarks* plan = routes->planView()->stakes();
        QVERIFY(plan);
        QCOMPARE(plan->centre.size(), m->stations());
        QCOMPARE(plan->side.size(), 2 * m->stations());
        QVERIFY(routes->profileView()->stakes() == plan);
        QCOMPARE(plan->elevations.size(), m->stations());
        // And drawn where they stand: along the whole route, the middle as the ends.
        cheheng::PlanView* view = routes->planView();
        view->fit();
        const QImage shown = view->viewport()->grab().toImage();
        // (Not at the very ends, where the key points' marks lie over the stakes.)
        const std::size_t n = plan->centre.size();
        for (std::size_t k : {n / 100, n / 3, 2 * n / 3, n - n / 100}) {
            const QPoint p = view->mapFromScene(view->toScene(plan->centre[k]));
            bool dot = false;
            for (int dx = -2; dx <= 2; ++dx)
                for (int dy = -2; dy <= 2; ++dy) {
                    const QColor c = shown.pixelColor(p + QPoint(dx, dy));
                    dot = dot || c == cheheng::kCentreStakeColour || c == cheheng::kSideStakeColour;
                }
            QVERIFY2(dot, qPrintable(QString::number(k)));
        }
        // A new route takes them away.
        routes->document()
            ->table(RouteTableKind::Profile)
            ->setData(routes->document()->table(RouteTableKind::Profile)->index(0, 1), QStringLiteral("101"));
        QVERIFY(routes->planView()->stakes() != plan);
    }

    void printsThePdf() {
        typeRoute();
        routes->document()->setName(QStringLiteral("示例线路"));
        cheheng::StakeListFields fields;
        fields.interval = QStringLiteral("20");
        fields.keyPoints = true;
        fields.sides = cheheng::SideStakes::Edges;
        StakeListDialog* d = stakes(fields);
        d->findChild<QCheckBox*>(QStringLiteral("stakePrintTable"))->setChecked(true);
        d->findChild<QCheckBox*>(QStringLiteral("stakePrintPlan"))->setChecked(true);
        auto* scale = d->findChild<QComboBox*>(QStringLiteral("stakeScale"));
        scale->setCurrentIndex(scale->findData(2000));
        const QString file = QDir(folder()).filePath(QStringLiteral("逐桩坐标表.pdf"));
        QVERIFY(d->printPdfTo(file));
        QVERIFY(waitJob(d));
        QVERIFY(QFile::exists(file));
        // A4 portrait less 12 mm margins: 273 mm, of which the title block, a gap and the
        // header row take 31 mm, leaving rows of 5 mm: 48 a page.
        const int tablePages = static_cast<int>((d->model()->rows() + 47) / 48);
        // The plan at 1:2000 on A4 landscape (273 by 186 mm less 25 mm): 546 m by 322 m a
        // page; the route runs some 3,000 m east to west and 370 m north to south.
        const int pages = pdfPages(file);
        QVERIFY2(pages >= tablePages + 6 && pages <= tablePages + 12, qPrintable(QString::number(pages)));
        QCOMPARE(d->statusText(),
                 QStringLiteral("已导出 PDF，共 %1 页：%2").arg(pages).arg(QDir::toNativeSeparators(file)));
        std::unique_ptr<QSettings> settings = env->settings();
        QCOMPARE(settings->value(QStringLiteral("StakePrint/Scale")).toInt(), 2000);

        // The table alone.
        d->findChild<QCheckBox*>(QStringLiteral("stakePrintPlan"))->setChecked(false);
        QVERIFY(d->printPdfTo(file));
        QVERIFY(waitJob(d));
        QCOMPARE(pdfPages(file), tablePages);
        // The plan alone, at 1:10000: a page shows 2,730 m by 1,610 m, the route's
        // 3,001 m from east to west take two.
        d->findChild<QCheckBox*>(QStringLiteral("stakePrintPlan"))->setChecked(true);
        d->findChild<QCheckBox*>(QStringLiteral("stakePrintTable"))->setChecked(false);
        scale->setCurrentIndex(scale->findData(10000));
        QVERIFY(d->printPdfTo(file));
        QVERIFY(waitJob(d));
        QCOMPARE(pdfPages(file), 2);
#ifndef _WIN32
        // A device as the target (as /dev/null) is written into and stays a device, as
        // for every other output; and the old PDF behind a symbolic link is replaced
        // with the link left standing.
        const QString device = QDir(folder()).filePath(QStringLiteral("null.pdf"));
        if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
            QVERIFY(d->printPdfTo(device));
            QVERIFY(waitJob(d));
            struct stat node {};
            QCOMPARE(::lstat(QFile::encodeName(device).constData(), &node), 0);
            QVERIFY(S_ISCHR(node.st_mode));
        }
        const QString link = QDir(folder()).filePath(QStringLiteral("link.pdf"));
        QVERIFY(QFile::link(file, link));
        d->findChild<QCheckBox*>(QStringLiteral("stakePrintTable"))->setChecked(true);
        d->findChild<QCheckBox*>(QStringLiteral("stakePrintPlan"))->setChecked(false);
        QVERIFY(d->printPdfTo(link));
        QVERIFY(waitJob(d));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(pdfPages(file), tablePages);
#endif
    }

    void printsThroughThePrintDialog() {
#ifdef _WIN32
        QSKIP("Windows' print dialog is the system's own, no Qt dialog to answer");
#else
        typeRoute();
        cheheng::StakeListFields fields;
        fields.interval = QStringLiteral("20");
        StakeListDialog* d = stakes(fields);
        d->findChild<QCheckBox*>(QStringLiteral("stakePrintTable"))->setChecked(true);
        d->findChild<QCheckBox*>(QStringLiteral("stakePrintPlan"))->setChecked(false);
        // The printer the dialog was given prints into a PDF file here; the dialog is
        // closed as accepted without taking its fields' printer over that.
        const QString file = QDir(folder()).filePath(QStringLiteral("打印.pdf"));
        {
            DialogDriver driver({[&](QWidget* modal) {
                auto* dialog = qobject_cast<QPrintDialog*>(modal);
                QVERIFY(dialog);
                QCOMPARE(dialog->objectName(), QStringLiteral("PrintStakesDialog"));
                QCOMPARE(dialog->printer()->docName(), QStringLiteral("逐桩坐标表"));
                QCOMPARE(dialog->printer()->pageLayout().pageSize().id(), QPageSize::A4);
                dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
                dialog->printer()->setOutputFileName(file);
                dialog->done(QDialog::Accepted);
            }});
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("stakePrint")), Qt::LeftButton);
            QVERIFY(driver.done());
        }
        QVERIFY(waitJob(d));
        // The table's rows at 48 an A4 page, as the PDF export lays them.
        const int tablePages = static_cast<int>((d->model()->rows() + 47) / 48);
        QCOMPARE(pdfPages(file), tablePages);
        QCOMPARE(d->statusText(), QStringLiteral("已送去打印，共 %1 页").arg(tablePages));

        // Cancelled: nothing printed.
        QVERIFY(QFile::remove(file));
        DialogDriver cancel({[&](QWidget* modal) {
            auto* dialog = qobject_cast<QPrintDialog*>(modal);
            QVERIFY(dialog);
            dialog->printer()->setOutputFileName(file);
            dialog->reject();
        }});
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("stakePrint")), Qt::LeftButton);
        QVERIFY(cancel.done());
        QTest::qWait(100);
        QVERIFY(!QFile::exists(file));
#endif
    }

    void refusedOptionsSayWhy() {
        typeRoute();
        StakeListDialog* d = routes->showStakeList();
        struct Case {
            QString interval, from, offsets, skew;
            cheheng::SideStakes sides;
            QString says;
        } cases[] = {
            {QStringLiteral("2O"), {}, {}, {}, cheheng::SideStakes::None, QStringLiteral("桩距“2O”不是数字")},
            {QStringLiteral("20"),
             QStringLiteral("K1+34.5"),
             {},
             {},
             cheheng::SideStakes::None,
             QStringLiteral("起点桩号“K1+34.5”：")},
            {QStringLiteral("20"),
             {},
             QStringLiteral("左-3"),
             {},
             cheheng::SideStakes::Offsets,
             QStringLiteral("边桩偏距“左-3”：写了左右就不要再写正负号")},
            {QStringLiteral("20"),
             {},
             QStringLiteral("3"),
             QStringLiteral("91°75′"),
             cheheng::SideStakes::Offsets,
             QStringLiteral("斜交角“91°75′”：")},
        };
        for (const Case& c : cases) {
            cheheng::StakeListFields f;
            f.interval = c.interval;
            f.from = c.from;
            f.offsets = c.offsets;
            f.sides = c.sides;
            if (!c.skew.isEmpty()) f.skew = c.skew;
            d->setFields(f);
            QVERIFY(!d->applyOptions());
            const QString shown = d->findChild<QLabel*>(QStringLiteral("stakeCount"))->text();
            QVERIFY2(shown.startsWith(c.says), qPrintable(shown));
            QCOMPARE(d->model()->rowCount(), 0);
        }
        // What only the route can judge, the library says: a range beyond the end.
        cheheng::StakeListFields f;
        f.to = QStringLiteral("K12+000");
        d->setFields(f);
        QVERIFY(!d->applyOptions());
        QVERIFY(!d->findChild<QLabel*>(QStringLiteral("stakeCount"))->text().isEmpty());
        // And an export asked for then says it.
        DialogDriver driver({[](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box && box->text().startsWith(QStringLiteral("不能列出逐桩坐标：")));
            box->button(QMessageBox::Ok)->click();
        }});
        QVERIFY(!d->exportTo(QDir(folder()).filePath(QStringLiteral("x.dat"))));
        QVERIFY(driver.done());
        QVERIFY(!QFile::exists(QDir(folder()).filePath(QStringLiteral("x.dat"))));
    }

    void batchCheckLocatesEveryPoint() {
        typeRoute();
        // Side slopes of 1:1.5 in fill and 1:1 in cut on both sides.
        cheheng::RouteTableModel* sections = model(RouteTableKind::Sections);
        for (const char* header : {"左填方坡率", "右填方坡率"})
            QVERIFY(sections->setData(sections->index(0, sections->columnOf(QString::fromUtf8(header))),
                                      QStringLiteral("1.5")));
        for (const char* header : {"左挖方坡率", "右挖方坡率"})
            QVERIFY(sections->setData(sections->index(0, sections->columnOf(QString::fromUtf8(header))),
                                      QStringLiteral("1")));
        QVERIFY(routes->document()->route());

        // Four points and a line that does not read, after a CASS count line: on the
        // centre line at K7+500, 0.150 above; left 20 m at K8+000, 2.5 m below the
        // hinge (a fill); right 15 m at K7+200 above it (a cut); one before the start.
        const QPointF a = onFirstStraight(500, 0), b = onFirstStraight(1000, -20),
                      c = onFirstStraight(200, 15), e = onFirstStraight(-30, 2);
        const double za = designOnFirstGrade(500, 0) + 0.15;
        const double hingeB = designOnFirstGrade(1000, -12), zb = hingeB - 2.5;
        const double hingeC = designOnFirstGrade(200, 12), zc = hingeC + 1.2;
        const QString file = QDir(folder()).filePath(QStringLiteral("实测.dat"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QString text = QStringLiteral("5\r\n");
            auto line = [&](const QString& name, QPointF p, double z) {
                text += QStringLiteral("%1,,%2,%3,%4\r\n")
                            .arg(name, QString::number(p.y(), 'f', 4), QString::number(p.x(), 'f', 4), f3(z));
            };
            line(QStringLiteral("中1"), a, za);
            line(QStringLiteral("坡2"), b, zb);
            text += QStringLiteral("坏,,七万,39000,100\r\n");
            line(QStringLiteral("坡3"), c, zc);
            line(QStringLiteral("外4"), e, 100);
            f.write(QByteArray::fromStdString(cheheng::exchange::utf8ToGbk(text.toStdString())));
        }
        BatchCheckDialog* batch = routes->showBatchCheck();
        batch->setFormat(0); // by the extension
        QVERIFY(batch->openFile(file));
        const QStringList skipped = batch->skipped();
        QVERIFY2(skipped.size() == 2 && skipped.front().contains(QStringLiteral("第4行")),
                 qPrintable(skipped.join('\n')));
        // The CASS count line is listed but is no line unread: one line is.
        QVERIFY2(batch->statusText().endsWith(QStringLiteral("1 行未读入")), qPrintable(batch->statusText()));
        cheheng::BatchCheckModel* m = batch->model();
        QCOMPARE(m->rowCount(), 4);
        QVERIFY(m->slopes());
        const QStringList headers = m->headers();
        auto col = [&](const char* h) { return static_cast<int>(headers.indexOf(QString::fromUtf8(h))); };
        QCOMPARE(m->text(0, col("桩号")), QStringLiteral("K7+500.000"));
        QCOMPARE(m->text(0, col("偏距")), QStringLiteral("0.000"));
        QCOMPARE(m->text(0, col("设计高程")), f3(designOnFirstGrade(500, 0)));
        QCOMPARE(m->text(0, col("高差")), QStringLiteral("0.150"));
        // Beyond the tolerance of 0.05: coloured.
        QCOMPARE(m->data(m->index(0, col("高差")), Qt::BackgroundRole).value<QColor>(),
                 cheheng::kBeyondTolerance);

        // The fill: 2.5 m below the hinge at 12 m left, the toe 1.5 · 2.5 beyond it.
        QCOMPARE(m->text(1, col("桩号")), QStringLiteral("K8+000.000"));
        QCOMPARE(m->text(1, col("偏距")), QStringLiteral("左20.000"));
        QCOMPARE(m->text(1, col("边")), QStringLiteral("左"));
        QCOMPARE(m->text(1, col("填挖")), QStringLiteral("填 ") + f3(hingeB - zb));
        QCOMPARE(m->text(1, col("坡脚坡口偏距")), QStringLiteral("左") + f3(12 + 1.5 * 2.5));
        QCOMPARE(m->text(1, col("应移")), f3(12 + 1.5 * 2.5 - 20));
        // The cut: 1.2 m above the hinge at 12 m right, the top 1 · 1.2 beyond it.
        QCOMPARE(m->text(2, col("填挖")), QStringLiteral("挖 ") + f3(1.2));
        QCOMPARE(m->text(2, col("坡脚坡口偏距")), QStringLiteral("右") + f3(13.2));
        QCOMPARE(m->text(2, col("应移")), f3(13.2 - 15));
        // Before the start: said so, coloured.
        QCOMPARE(m->text(3, col("桩号")), QStringLiteral("不在线路上"));
        QVERIFY2(
            m->text(3, col("说明")).startsWith(QStringLiteral("不在线路上：起点K7+000.000之前30.000 米")),
            qPrintable(m->text(3, col("说明"))));

        // A wider tolerance takes the colour away.
        auto* tolerance = batch->findChild<QLineEdit*>(QStringLiteral("batchTolerance"));
        tolerance->setText(QStringLiteral("0.2"));
        emit tolerance->editingFinished();
        QCOMPARE(m->data(m->index(0, col("高差")), Qt::BackgroundRole).value<QColor>(),
                 cheheng::kWithinTolerance);
        QCOMPARE(m->beyondTolerance(), 0);

        // Out as CSV, read back.
        const QString out = QDir(folder()).filePath(QStringLiteral("检核.csv"));
        QVERIFY(batch->exportTo(out));
        const QByteArray bytes = fileBytes(out);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const std::vector<cheheng::exchange::CsvRecord> records = cheheng::exchange::readCsv(
            std::string_view(bytes.constData() + 3, static_cast<std::size_t>(bytes.size() - 3)));
        QCOMPARE(records.size(), std::size_t{5});
        QCOMPARE(QString::fromStdString(records[0].fields[static_cast<std::size_t>(col("坡脚坡口偏距"))]),
                 QStringLiteral("坡脚坡口偏距"));
        QCOMPARE(QString::fromStdString(records[2].fields[static_cast<std::size_t>(col("应移"))]),
                 f3(12 + 1.5 * 2.5 - 20));
        QCOMPARE(QString::fromStdString(records[1].fields[0]), QStringLiteral("中1"));
    }

    void aFileChangedOnDiskIsNoticed() {
        const QString dir = folder();
        const QString jd = QDir(dir).filePath(QStringLiteral("交点.csv"));
        auto write = [&](const QByteArray& radius, int seconds) {
            QFile f(jd);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("交点号,X,Y,桩号,R,Ls1,Ls2\r\nBP,0,0,4800,,,\r\nJD1,319.99,0,," + radius +
                    ",0,0\r\nEP,681.6,345.0,,,,\r\n");
            f.close();
            // A time of its own, as another program's save gives it.
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(seconds),
                                  QFileDevice::FileModificationTime));
        };
        write("300", -100);
        cheheng::RouteSource source;
        source.plan = jd;
        QVERIFY(routes->files()->openSource(source));
        cheheng::RouteTableModel* table = model(RouteTableKind::Jd);
        const int r = table->columnOf(QStringLiteral("R"));
        QVERIFY(!routes->files()->checkChangedOnDisk()); // nothing changed: nothing asked

        const QString question =
            QStringLiteral("线路文件“%1”已被其他程序修改。").arg(QDir::toNativeSeparators(jd));
        auto answer = [&](const char* button, bool unsaved) -> DialogDriver::Step {
            return [=](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                QVERIFY(box);
                QCOMPARE(box->objectName(), QStringLiteral("RouteChangedOnDisk"));
                QCOMPARE(box->text(), question);
                QCOMPARE(box->informativeText().contains(QStringLiteral("尚未保存的修改")), unsaved);
                box->findChild<QPushButton*>(QString::fromUtf8(button))->click();
            };
        };
        // Changed, and kept: the window's route stays, and the same change is not asked again.
        write("500", -50);
        {
            DialogDriver driver({answer("keep", false)});
            QVERIFY(!routes->files()->checkChangedOnDisk());
            QVERIFY(driver.done());
        }
        QCOMPARE(table->data(table->index(1, r)).toString(), QStringLiteral("300"));
        QVERIFY(!routes->files()->checkChangedOnDisk());

        // An edit in the window, then the file changes again: the question says what
        // would be lost; kept, the edit stays.
        QVERIFY(table->setData(table->index(1, r), QStringLiteral("350")));
        write("600", -20);
        {
            DialogDriver driver({answer("keep", true)});
            QVERIFY(!routes->files()->checkChangedOnDisk());
            QVERIFY(driver.done());
        }
        QCOMPARE(table->data(table->index(1, r)).toString(), QStringLiteral("350"));
        QVERIFY(routes->document()->isModified());

        // The window coming back to the front asks by itself; read again, the file's route.
        write("700", -5);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        {
            DialogDriver driver({answer("reload", true)});
            routes->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(routes));
            QTRY_VERIFY(driver.done());
        }
        QCOMPARE(table->data(table->index(1, r)).toString(), QStringLiteral("700"));
        QVERIFY(!routes->document()->isModified());
        QVERIFY(!routes->files()->checkChangedOnDisk());
    }
};

QTEST_MAIN(StakeWindowTest)
#include "stake_window_test.moc"
