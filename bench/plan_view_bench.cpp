// The route window's plan: one frame of the view of a 1,000-element route with the
// 10⁴ stakes of a stake list, painted offscreen as the window paints it (the
// scene's centre line, ticks, key points, labels, stakes, north arrow and scale
// bar), against painting the bare polyline of the same points with the same pen
// into an image of the same size. The whole route is fitted in the view, so that
// every element and every stake is drawn. Goal: a frame within 16 ms, shown as the
// ratio of the frame to a benchmark that reports the 16 ms budget itself. And a
// frame with 10⁶ stakes against the one with 10⁴: a list far denser than the
// view's pixels draws a dot a pixel, so the frame grows by little more than the
// mapping of each stake (goal 1.5).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "bench/ratio_report.h"
#include "bench/winding_route.h"
#include "plan_view.h"
#include "route/route.h"
#include "route/stakes.h"

namespace cheheng {
namespace {

constexpr int kWidth = 1280, kHeight = 800;

// 1,000 elements of one pattern of ten (straight, transition, arc, transition, to
// the right, then the same to the left), some 125 km.
std::shared_ptr<const route::Route> windingRoute() {
    route::ElementTable t = bench::windingElements(1000);
    route::RouteTables tables;
    tables.plan = std::move(t);
    route::Built<route::Route> built = route::Route::build(tables);
    if (!built.ok()) throw std::runtime_error(built.errors.front().text);
    return std::make_shared<const route::Route>(std::move(*built.value));
}

struct Plan {
    std::shared_ptr<const route::Route> route = windingRoute();
    PlanView view;
    std::size_t stakes = 0;
    // Stations with a side stake each side: 3,334 of them make 10⁴ stakes.
    explicit Plan(int stations) {
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.resize(kWidth, kHeight);
        view.show();
        view.setRoute(route, false);
        route::StakeListOptions options;
        options.interval = (route->plan().endDistance() - route->plan().startDistance()) / (stations - 1);
        options.mode = route::IntervalMode::FromStart;
        options.offsets = {-7.5, 7.5};
        route::StakeList list(*route, options);
        auto marks = std::make_shared<StakeMarks>();
        route::StakeRow row;
        while (list.next(row)) {
            (row.centre() ? marks->centre : marks->side).push_back(row.point);
            ++stakes;
        }
        view.setStakes(marks);
        view.fit();
        QApplication::processEvents(); // the labels sorted out for the fitted view
    }
};
std::unique_ptr<Plan> gPlan, gCrowdedPlan;
Plan& plan() {
    if (!gPlan) gPlan = std::make_unique<Plan>(3334);
    return *gPlan;
}
// 10⁶ stakes, a stake every few centimetres: far more stakes than the view has
// pixels, the side stakes alternating left and right.
Plan& crowdedPlan() {
    if (!gCrowdedPlan) gCrowdedPlan = std::make_unique<Plan>(333334);
    return *gCrowdedPlan;
}

void frame(benchmark::State& state, Plan& p) {
    QImage image(p.view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        p.view.viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["stakes"] = static_cast<double>(p.stakes);
    state.counters["points"] = static_cast<double>(p.view.drawing().polyline.size());
}
void planFrame(benchmark::State& state) {
    frame(state, plan());
}
void crowdedPlanFrame(benchmark::State& state) {
    frame(state, crowdedPlan());
}

void barePolyline(benchmark::State& state) {
    Plan& p = plan();
    QImage image(p.view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const QPolygonF& line = p.view.drawing().polyline;
    const QTransform t = p.view.viewportTransform();
    QPen pen(Qt::black, 2.2);
    pen.setCosmetic(true);
    for (auto _ : state) {
        image.fill(QColor(252, 252, 248));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(t);
        painter.setPen(pen);
        painter.drawPolyline(line);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["points"] = static_cast<double>(line.size());
}

// The frame's time in milliseconds, for the ratio to the budget.
void planFrameMs(benchmark::State& state) {
    Plan& p = plan();
    QImage image(p.view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer clock;
    std::int64_t frames = 0;
    clock.start();
    for (auto _ : state) {
        p.view.viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
        ++frames;
    }
    state.counters["ms"] = static_cast<double>(clock.nsecsElapsed()) / 1e6 / static_cast<double>(frames);
}

void budget(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(state.iterations());
    state.counters["ms"] = 16;
}

} // namespace
} // namespace cheheng

BENCHMARK(cheheng::planFrame)->Name("plan_frame/1000_elements/10000_stakes")->Unit(benchmark::kMillisecond);
BENCHMARK(cheheng::crowdedPlanFrame)
    ->Name("plan_frame/1000_elements/1000000_stakes")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(cheheng::barePolyline)->Name("bare_polyline/same_points")->Unit(benchmark::kMillisecond);
BENCHMARK(cheheng::planFrameMs)->Name("plan_frame_ms")->Unit(benchmark::kMillisecond);
BENCHMARK(cheheng::budget)->Name("budget_16ms");

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int status = cheheng::bench::runWithRatios(
        argc, argv,
        {{"plan frame (1,000 elements, 10^4 stakes) / bare polyline", "plan_frame/1000_elements/10000_stakes",
          "bare_polyline/same_points", cheheng::bench::Goal::AtMost, 1},
         {"plan frame, ms / 16 ms", "plan_frame_ms", "budget_16ms", cheheng::bench::Goal::AtMost, 1, "ms"},
         {"plan frame, 10^6 stakes / 10^4 stakes", "plan_frame/1000_elements/1000000_stakes",
          "plan_frame/1000_elements/10000_stakes", cheheng::bench::Goal::AtMost, 1.5}});
    cheheng::gPlan.reset();
    cheheng::gCrowdedPlan.reset();
    return status;
}
