// The profile view on a long road of 91 PVIs: the labels it places stay within
// its frame and off one another whatever the zoom and the size, the stations are
// labelled where there is room, the wheel zooms about the cursor, a drag pans, a
// double click fits, and the vertical exaggeration it writes is the one it draws.
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "exchange/route_files.h"
#include "profile_view.h"
#include "route/route.h"
#include "shown_text.h"

using cheheng::PlacedLabel;
using cheheng::ProfileView;

namespace {

std::shared_ptr<const cheheng::route::Route> longRoad() {
    const cheheng::exchange::RouteRead read =
        cheheng::exchange::readRouteFolder(std::filesystem::path(CHEHENG_FIXTURES_DIR) / "long-route");
    if (!read.ok()) qFatal("the long road's tables do not read");
    cheheng::route::Built<cheheng::route::Route> built = cheheng::route::Route::build(read.tables);
    if (!built.value) qFatal("the long road does not build");
    return std::make_shared<const cheheng::route::Route>(std::move(*built.value));
}

// Where the stations shown are drawn across the view: the left end and the width.
std::pair<double, double> across(const ProfileView& view) {
    const double left = view.toWidget(view.shownFrom(), 0).x();
    return {left, view.toWidget(view.shownTo(), 0).x() - left};
}

// Every label inside the frame and apart from every other; says which is not.
QString overlapOrOutside(const std::vector<PlacedLabel>& labels, const QRectF& frame) {
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (!frame.contains(labels[i].rect)) return QStringLiteral("outside: ") + labels[i].lines.join('/');
        for (std::size_t j = i + 1; j < labels.size(); ++j)
            if (labels[i].rect.intersects(labels[j].rect))
                return QStringLiteral("over each other: ") + labels[i].lines.join('/') + " & " +
                       labels[j].lines.join('/');
    }
    return {};
}

} // namespace

class ProfileViewTest : public QObject {
    Q_OBJECT
    std::shared_ptr<const cheheng::route::Route> road = longRoad();

  private slots:
    void theFixtureIsALongRoad() {
        QCOMPARE(road->tables().profile.rows.size(), std::size_t{91});
        QVERIFY(road->plan().elements().size() >= 100);
        QVERIFY(road->plan().endDistance() - road->plan().startDistance() > 14000);
    }

    void labelsStayInTheFrameAndOffEachOther() {
        struct Case {
            const char* what;
            QSize size;
            double zoom, at; // zoom factor about a share of the frame's width
        };
        const Case cases[] = {
            {"whole road", {1000, 300}, 1, 0.5},         {"8x about the middle", {1000, 300}, 8, 0.5},
            {"40x near the end", {1000, 300}, 40, 0.97}, {"deepest at the start", {1000, 300}, 1e6, 0},
            {"small window", {420, 160}, 1, 0.5},        {"tall window", {700, 600}, 3, 0.3},
        };
        for (const Case& c : cases) {
            ProfileView view;
            view.resize(c.size);
            view.setRoute(road, false);
            const QRectF f = view.frame();
            view.zoomAbout(c.zoom, f.left() + c.at * f.width());
            const std::vector<PlacedLabel> pvis = view.pviLabels(), grades = view.gradeLabels();
            QVERIFY2(!pvis.empty(), c.what);
            const QString pviFault = overlapOrOutside(pvis, f);
            QVERIFY2(pviFault.isEmpty(), qPrintable(QString::fromUtf8(c.what) + ": " + pviFault));
            const QString gradeFault = overlapOrOutside(grades, f);
            QVERIFY2(gradeFault.isEmpty(), qPrintable(QString::fromUtf8(c.what) + ": " + gradeFault));
            for (const PlacedLabel& p : pvis)
                for (const PlacedLabel& g : grades)
                    QVERIFY2(!p.rect.intersects(g.rect), c.what);
        }
    }

    void stationsAreLabelledWhereThereIsRoom() {
        ProfileView view;
        view.resize(1000, 300);
        view.setRoute(road, false);
        // The whole road: thinned, but still a label every 100 pixels or so.
        const std::size_t whole = view.pviLabels().size();
        QVERIFY2(whole >= 8 && whole < 91, qPrintable(QString::number(whole)));
        // 1000 m shown: each PVI there, some 160 m apart, has its full label, its
        // station on the first line, and each grade there its slope and length.
        const auto& rows = road->tables().profile.rows;
        const double from = road->toDistance(rows[40].station) - 50;
        view.zoomAbout(1000, across(view).first);
        view.panBy(-(from - view.shownFrom()) / (view.shownTo() - view.shownFrom()) * across(view).second);
        view.zoomAbout(0.02, across(view).first); // out again to 1000 m from there
        QVERIFY2(std::abs(view.shownFrom() - from) < 1 && std::abs(view.shownTo() - from - 1000) < 1,
                 qPrintable(QStringLiteral("%1 %2").arg(view.shownFrom()).arg(view.shownTo())));
        int inView = 0;
        const std::vector<PlacedLabel> labels = view.pviLabels();
        for (const auto& r : rows) {
            const double d = road->toDistance(r.station);
            if (d < view.shownFrom() || d > view.shownTo()) continue;
            ++inView;
            const QString station = cheheng::qs(road->format(d));
            const bool labelled = std::any_of(labels.begin(), labels.end(), [&](const PlacedLabel& l) {
                return l.lines.front().endsWith(station) && l.lines.size() >= 2;
            });
            QVERIFY2(labelled, qPrintable(station));
        }
        QVERIFY(inView >= 4);
        // The grades between them with 130 pixels or more (their text, "+1.234%  L=123.456",
        // takes some 120): slope and length. Those with less room may have less.
        int roomy = 0;
        for (std::size_t k = 0; k + 1 < rows.size(); ++k) {
            const double a = road->toDistance(rows[k].station), b = road->toDistance(rows[k + 1].station);
            if (a >= view.shownFrom() && b <= view.shownTo() &&
                view.toWidget(b, 0).x() - view.toWidget(a, 0).x() >= 130)
                ++roomy;
        }
        const std::vector<PlacedLabel> grades = view.gradeLabels();
        const auto full = std::count_if(grades.begin(), grades.end(), [](const PlacedLabel& g) {
            return g.lines.front().contains(QStringLiteral("%  L="));
        });
        QVERIFY(roomy >= 3);
        QVERIFY2(full >= roomy, qPrintable(QStringLiteral("%1 of %2").arg(full).arg(roomy)));
    }

    void wheelZoomsAboutTheCursorDragPansDoubleClickFits() {
        ProfileView view;
        view.resize(1000, 300);
        view.setRoute(road, false);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const double whole = view.shownTo() - view.shownFrom();
        const QPointF at(across(view).first + 0.3 * across(view).second, view.frame().center().y());
        const double under = view.distanceAt(at.x());
        QWheelEvent wheel(at, view.mapToGlobal(at), {}, QPoint(0, 480), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &wheel);
        // 1.0015^480 = e^(480 ln 1.0015): the span shrinks by it, the station under the cursor stays.
        const double factor = std::exp(480 * std::log(1.0015));
        QVERIFY(std::abs((view.shownTo() - view.shownFrom()) - whole / factor) < 1e-6 * whole);
        QVERIFY(std::abs(view.distanceAt(at.x()) - under) < 1e-6 * whole);

        // A drag of 200 pixels to the right shows stations 200 pixels' worth earlier.
        const double before = view.shownFrom(), perPixel = (view.shownTo() - before) / across(view).second;
        const QPoint press = at.toPoint();
        QTest::mousePress(&view, Qt::LeftButton, {}, press);
        QMouseEvent move(QEvent::MouseMove, QPointF(press + QPoint(200, 0)),
                         view.mapToGlobal(QPointF(press + QPoint(200, 0))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, press + QPoint(200, 0));
        QVERIFY2(std::abs(view.shownFrom() - (before - 200 * perPixel)) < 1e-6 * whole,
                 qPrintable(QStringLiteral("%1 %2").arg(view.shownFrom()).arg(before - 200 * perPixel)));

        QTest::mouseDClick(&view, Qt::LeftButton, {}, press);
        QCOMPARE(view.shownTo() - view.shownFrom(), whole);
    }

    void theExaggerationWrittenIsTheOneDrawn() {
        ProfileView view;
        view.resize(1000, 300);
        view.setRoute(road, false);
        for (double zoom : {1.0, 6.0}) {
            view.zoomAbout(zoom, view.frame().center().x());
            // From two points drawn: pixels a metre up over pixels a metre along.
            const double d = (view.shownFrom() + view.shownTo()) / 2;
            const QPointF a = view.toWidget(d, 300), b = view.toWidget(d + 100, 310);
            const double e = ((a.y() - b.y()) / 10) / ((b.x() - a.x()) / 100);
            QVERIFY(std::abs(view.exaggeration() - e) < 1e-9 * e);
            const QString n = QString::fromStdString(cheheng::formatFixed(e, e >= 10 ? 0 : 1));
            QCOMPARE(view.exaggerationText(), QStringLiteral("竖向放大 %1 倍").arg(n));
        }
    }
};

QTEST_MAIN(ProfileViewTest)
#include "profile_view_test.moc"
