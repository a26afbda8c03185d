// The plan's sheets on paper: laid along the route in its order, each holding its
// run of the route whole and a fair share of its length, the labels of every page
// off each other, off the north arrow, the scale bar and the legend, and inside the
// frame, every JD named on a page.
#include <QImage>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <filesystem>

#include "exchange/route_files.h"
#include "exchange/route_workbook.h"
#include "exchange/structure_table.h"
#include "plan_view.h"
#include "route/route.h"
#include "stake_print.h"
#include "structures/setout.h"
#include "structures_plan.h"

using cheheng::PlanSheet;
using cheheng::StakeDocument;
namespace route = cheheng::route;

namespace {

std::shared_ptr<const route::Route> built(const route::RouteTables& tables) {
    route::Built<route::Route> b = route::Route::build(tables);
    if (!b.value) qFatal("a test route does not build");
    return std::make_shared<const route::Route>(std::move(*b.value));
}

std::shared_ptr<const route::Route> longRoad() {
    const cheheng::exchange::RouteRead read =
        cheheng::exchange::readRouteFolder(std::filesystem::path(CHEHENG_FIXTURES_DIR) / "long-route");
    if (!read.ok()) qFatal("the long road's tables do not read");
    return built(read.tables);
}

// A road that turns back on itself: 1 km north, 600 m east, 1 km south again.
std::shared_ptr<const route::Route> hairpin() {
    route::JdTable jd;
    jd.rows = {{"BP", {0, 0}, route::StationValue{0}, 0, 0, 0, 2},
               {"JD1", {1000, 0}, std::nullopt, 250, 60, 60, 3},
               {"JD2", {1000, 600}, std::nullopt, 250, 60, 60, 4},
               {"EP", {0, 600}, std::nullopt, 0, 0, 0, 5}};
    route::RouteTables t;
    t.plan = jd;
    return built(t);
}

StakeDocument planOnly(std::shared_ptr<const route::Route> road, int scale) {
    cheheng::StakePrintRequest request;
    request.table = false;
    request.scale = scale;
    return StakeDocument(request, road, std::nullopt, 0, cheheng::planDrawing(*road), nullptr);
}

} // namespace

class PlanSheetsTest : public QObject {
    Q_OBJECT
  private slots:
    void sheetsFollowTheRouteInItsOrder() {
        struct Case {
            const char* what;
            std::shared_ptr<const route::Route> road;
            int scale;
        };
        const Case cases[] = {{"long road 1:1000", longRoad(), 1000},
                              {"long road 1:2000", longRoad(), 2000},
                              {"hairpin 1:1000", hairpin(), 1000},
                              {"hairpin 1:5000", hairpin(), 5000}};
        for (const Case& c : cases) {
            const StakeDocument doc = planOnly(c.road, c.scale);
            const std::vector<PlanSheet>& sheets = doc.planSheets();
            const route::Alignment& plan = c.road->plan();
            const double start = plan.startDistance(), end = plan.endDistance();
            QVERIFY2(!sheets.empty(), c.what);
            QCOMPARE(sheets.front().from, start);
            QCOMPARE(sheets.back().to, end);
            const double share = (end - start) / static_cast<double>(sheets.size());
            const cheheng::PlanDrawing drawing = cheheng::planDrawing(*c.road);
            for (std::size_t k = 0; k < sheets.size(); ++k) {
                const PlanSheet& s = sheets[k];
                // One after the other along the route, none a sliver.
                if (k + 1 < sheets.size()) QCOMPARE(s.to, sheets[k + 1].from);
                QVERIFY2(s.to - s.from >= 0.5 * share,
                         qPrintable(QStringLiteral("%1: sheet %2 holds %3 m of %4")
                                        .arg(c.what)
                                        .arg(k + 1)
                                        .arg(s.to - s.from)
                                        .arg(share)));
                // Its whole run on it: every metre of the route turned into the sheet's
                // frame (right along the angle, down across it) lies within its size.
                const double cs = std::cos(s.angle), sn = std::sin(s.angle);
                for (double d = s.from; d <= s.to; d += 1) {
                    const QPointF q = drawing.toScene(plan.at(d).point) - s.centre;
                    const double u = q.x() * cs + q.y() * sn, v = -q.x() * sn + q.y() * cs;
                    QVERIFY2(std::abs(u) <= s.size.width() / 2 && std::abs(v) <= s.size.height() / 2,
                             qPrintable(QStringLiteral("%1: sheet %2 at %3").arg(c.what).arg(k + 1).arg(d)));
                }
                // Turned so that its run goes left to right: its end lies right of its start.
                const QPointF a = drawing.toScene(plan.at(s.from).point) - s.centre,
                              b = drawing.toScene(plan.at(s.to).point) - s.centre;
                QVERIFY(b.x() * cs + b.y() * sn > a.x() * cs + a.y() * sn);
            }
            QCOMPARE(doc.planPages(), static_cast<int>(sheets.size()));
        }
    }

    void labelsStayOffEachOtherAndTheFurniture() {
        const std::shared_ptr<const route::Route> road = longRoad();
        const StakeDocument doc = planOnly(road, 1000);
        QStringList named;
        for (int k = 0; k < doc.planPages(); ++k) {
            const StakeDocument::PlanPageLayout page = doc.planPageLayout(k);
            QVERIFY(!page.labels.empty());
            for (std::size_t i = 0; i < page.labels.size(); ++i) {
                const QRectF& r = page.labels[i];
                QVERIFY2(page.area.contains(r), qPrintable(page.texts[static_cast<int>(i)]));
                for (const QRectF& f : page.furniture)
                    QVERIFY2(!r.intersects(f), qPrintable(page.texts[static_cast<int>(i)]));
                for (std::size_t j = i + 1; j < page.labels.size(); ++j)
                    QVERIFY2(!r.intersects(page.labels[j]),
                             qPrintable(page.texts[static_cast<int>(i)] + " / " +
                                        page.texts[static_cast<int>(j)]));
            }
            named << page.texts;
        }
        // Every JD of the road is named on some page.
        for (const route::JdRow& jd : std::get<route::JdTable>(road->tables().plan).rows) {
            if (jd.name == "BP" || jd.name == "EP") continue;
            QVERIFY2(named.contains(QString::fromStdString(jd.name)), jd.name.c_str());
        }
    }

    // The structures set out on the route are on the printed plan: named on their
    // sheets, and drawn where they stand. The fixture's route workbook: a straight due
    // east from (1000, 2000) carrying a 构造物 sheet of P1 (piles 2 × 3, a cap), P2
    // and HD1 about K0+200. Pile P1-1-1 stands 2.6 m left of the line, 5.2 mm on
    // paper at 1:500; its circle (0.6 m, 1.2 mm) is red ink within 2 mm of its
    // centre, where the page without the structures has none (the straight is
    // drawn dark grey).
    void structuresOnThePrintedPlan() {
        const std::filesystem::path book =
            std::filesystem::path(CHEHENG_EXCHANGE_FIXTURES) / "openpyxl-structures.xlsx";
        const cheheng::exchange::RouteRead read = cheheng::exchange::readRouteWorkbook(book);
        QVERIFY(read.ok());
        const std::shared_ptr<const route::Route> road = built(read.tables);
        const auto table = cheheng::exchange::readStructureFile(book);
        QVERIFY(table.ok());
        const std::vector<cheheng::structures::StructureSetout> setouts =
            cheheng::structures::setOut(*road, *table.value);
        const cheheng::PlanDrawing drawing = cheheng::planDrawing(*road);
        StakeDocument bare = planOnly(road, 500);
        StakeDocument with = planOnly(road, 500);
        with.setStructures(cheheng::structureDrawing(setouts, drawing));
        QCOMPARE(with.planPages(), bare.planPages());

        std::optional<route::Point> pile;
        for (const auto& s : setouts)
            for (const auto& q : s.points)
                if (q.name == "P1-1-1") pile = q.point;
        QVERIFY(pile);
        const double d = road->locate(*pile).feet.front().foot.distance;
        int sheet = -1;
        for (int k = 0; k < with.planPages(); ++k)
            if (with.planSheets()[static_cast<std::size_t>(k)].from <= d &&
                d <= with.planSheets()[static_cast<std::size_t>(k)].to)
                sheet = k;
        QVERIFY(sheet >= 0);
        QStringList named, namedBare;
        for (int k = 0; k < with.planPages(); ++k) {
            named << with.planPageLayout(k).texts;
            namedBare << bare.planPageLayout(k).texts;
        }
        for (const char* name : {"P1", "P2", "HD1"}) {
            QVERIFY2(named.contains(QString::fromUtf8(name)), name);
            QVERIFY2(!namedBare.contains(QString::fromUtf8(name)), name);
        }
        const StakeDocument::PlanPageLayout layout = with.planPageLayout(sheet);

        // Painted at 4 px a millimetre; the layout's area is in a 300 dpi PDF's units.
        const double mm = 4, pdfMm = 300 / 25.4;
        const QRectF area(layout.area.topLeft() * (mm / pdfMm), layout.area.size() * (mm / pdfMm));
        const QRectF page(0, 0, area.width(), area.bottom() + 10);
        const QPointF at = with.planSheets()[static_cast<std::size_t>(sheet)]
                               .toPage(area, mm * 1000 / 500)
                               .map(drawing.toScene(*pile));
        const auto redNear = [&](const StakeDocument& doc) {
            QImage image(page.size().toSize(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            doc.paintPlanPage(painter, page, sheet, mm);
            painter.end();
            if (const QByteArray dir = qgetenv("CHEHENG_SCREENSHOT_DIR"); !dir.isEmpty())
                image.save(QString::fromLocal8Bit(dir) +
                           (&doc == &with ? "/plan_page_structures.png" : "/plan_page_bare.png"));
            int red = 0;
            for (int x = int(at.x() - 2 * mm); x <= int(at.x() + 2 * mm); ++x)
                for (int y = int(at.y() - 2 * mm); y <= int(at.y() + 2 * mm); ++y) {
                    const QColor c = image.pixelColor(x, y);
                    red += c.red() - c.green() > 60 && c.red() - c.blue() > 60;
                }
            return red;
        };
        QCOMPARE(redNear(bare), 0);
        QVERIFY(redNear(with) > 4);
    }
};

QTEST_MAIN(PlanSheetsTest)
#include "plan_sheets_test.moc"
