// Geometry per point against its floor: a loop of as many sines and cosines as the
// computation calls. The computations call a sine and a cosine of the same angle
// in pairs (the compiler may fuse such a pair into one call), so the floor does
// the same: `pairs` sines and cosines, each pair of one angle, per point.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

#include "bench/ratio_report.h"
#include "core/constants.h"
#include "horizontal/geometry.h"
#include "line_element/element.h"
#include "line_element/transition.h"

namespace cheheng {
namespace {

constexpr std::size_t kPoints = 256;

// The distances and angles that the points run through, spread over the element.
struct Inputs {
    std::array<double, kPoints> along{};   // 0 to 50 m
    std::array<double, kPoints> radians{}; // angles of the same spread
    Inputs() {
        for (std::size_t k = 0; k < kPoints; ++k) {
            along[k] = 50.0 * static_cast<double>(k) / kPoints;
            radians[k] = (along[k] / 180) * kPi + 0.3;
        }
    }
};
const Inputs kInputs;

// The example element of the line-element inverse: a transition 50 m long from a
// straight into radius 100, turning right, offsets square to it.
constexpr double kO = 0, kH = 50, kR0 = 1E10, kR = 100, kSkew = 90;
Element exampleElement() {
    return Element{{0, 0}, 0, 1, kR0, curvatureRate(kO, kH, kR0, kR)};
}
constexpr Point kSurveyed{48.451, 8.993};

void floorOf(benchmark::State& state, int pairs) {
    std::size_t k = 0;
    for (auto _ : state) {
        double angle = kInputs.radians[k++ % kPoints];
        double sum = 0;
        for (int n = 0; n < pairs; ++n) {
            sum += std::cos(angle) + std::sin(angle);
            angle += 0.01;
        }
        benchmark::DoNotOptimize(sum);
    }
}

// The integrator: five nodes and the offset line, six pairs.
void BM_Integrator(benchmark::State& state) {
    const Element element = exampleElement();
    std::size_t k = 0;
    for (auto _ : state) {
        OffsetPoint at = integrateElement(element, kInputs.along[k++ % kPoints], kSkew, 5);
        benchmark::DoNotOptimize(at);
    }
}
void BM_FloorIntegrator(benchmark::State& state) {
    floorOf(state, 6);
}

// The forward program's computation: the curvature rate of the element and the
// integrator at the point's distance from the start, six pairs.
void BM_ForwardProgram(benchmark::State& state) {
    // The element as entered, read anew at each point so that nothing is folded.
    struct Entered {
        double o, h, r0, r;
    };
    static const Entered entered[] = {{kO, kH, kR0, kR}};
    std::size_t k = 0;
    for (auto _ : state) {
        const Entered& e = entered[k % std::size(entered)];
        const double p = kInputs.along[k++ % kPoints];
        const double d = curvatureRate(e.o, e.h, e.r0, e.r);
        OffsetPoint at = integrateElement(Element{{0, 0}, 0, 1, e.r0, d}, std::abs(p - e.o), kSkew, 5);
        benchmark::DoNotOptimize(at);
    }
}
void BM_FloorForwardProgram(benchmark::State& state) {
    floorOf(state, 6);
}

// The inverse search on the example point: the start tangent (one pair), each
// trial run (the integrator's six and the offset line's direction, seven pairs),
// the final run at the foot (six) and the offset's direction (one).
int footPairs() {
    const FootSearch found = searchFoot(exampleElement(), kSkew, kSurveyed);
    return 1 + found.runs * 7 + 6 + 1;
}
void BM_InverseSearch(benchmark::State& state) {
    const Element element = exampleElement();
    for (auto _ : state) {
        Point surveyed = kSurveyed;
        benchmark::DoNotOptimize(surveyed);
        FootSearch found = searchFoot(element, kSkew, surveyed);
        benchmark::DoNotOptimize(found);
    }
    state.counters["pairs"] = footPairs();
}
void BM_FloorInverseSearch(benchmark::State& state) {
    floorOf(state, footPairs());
}

// The transition-curve series at a station: the start azimuth's sine and cosine,
// each taken twice, two pairs.
void BM_TransitionSeries(benchmark::State& state) {
    const TransitionCurve curve{{1000, 2000}, 100, 30, 50, 100, Turn::Clockwise};
    std::size_t k = 0;
    for (auto _ : state) {
        TransitionPoint at = transitionCentre(curve, 100 + kInputs.along[k++ % kPoints]);
        benchmark::DoNotOptimize(at);
    }
}
void BM_FloorTransitionSeries(benchmark::State& state) {
    floorOf(state, 2);
}

// What stands in the way of the series: its powers. Both series raise a distance
// to the 3rd, 5th and 7th power and the radius and the length to the 3rd with
// pow, whose correctly rounded results the logged digits depend on (a product of
// factors rounds at each step). This floor adds those five pow calls to the two
// pairs; the series against it shows what the rest of its work costs.
void BM_FloorSeriesWithPowers(benchmark::State& state) {
    std::size_t k = 0;
    for (auto _ : state) {
        const double l = kInputs.along[k % kPoints], angle = kInputs.radians[k++ % kPoints];
        double sum = std::cos(angle) + std::sin(angle) + std::cos(angle + 0.01) + std::sin(angle + 0.01);
        sum += std::pow(l, 5) + std::pow(l, 3) + std::pow(l, 7) + std::pow(l + 100, 3) + std::pow(l + 50, 3);
        benchmark::DoNotOptimize(sum);
    }
}

// The transition-curve inverse by the series: the bearing less the start azimuth
// and the tangent deflection, two pairs.
void BM_TransitionInverse(benchmark::State& state) {
    const Transition t{{1000, 2000}, 100, 50, 30, 100, 150, Turn::Clockwise};
    std::array<Point, kPoints> points{};
    std::array<double, kPoints> bearings{};
    for (std::size_t k = 0; k < kPoints; ++k) {
        const TransitionPoint on = transitionCentre(
            {t.start, t.station, t.azimuth, t.length, t.radius, t.turning}, 100 + kInputs.along[k]);
        points[k] = {on.point.x + 3, on.point.y - 2};
        bearings[k] = lineAzimuth(t.start, points[k]).value_or(t.azimuth);
    }
    std::size_t k = 0;
    for (auto _ : state) {
        const std::size_t n = k++ % kPoints;
        TransitionFoot foot = transitionFoot(t, points[n], bearings[n]);
        benchmark::DoNotOptimize(foot);
    }
}
void BM_FloorTransitionInverse(benchmark::State& state) {
    floorOf(state, 2);
}

BENCHMARK(BM_Integrator);
BENCHMARK(BM_FloorIntegrator);
BENCHMARK(BM_ForwardProgram);
BENCHMARK(BM_FloorForwardProgram);
BENCHMARK(BM_InverseSearch);
BENCHMARK(BM_FloorInverseSearch);
BENCHMARK(BM_TransitionSeries);
BENCHMARK(BM_FloorTransitionSeries);
BENCHMARK(BM_FloorSeriesWithPowers);
BENCHMARK(BM_TransitionInverse);
BENCHMARK(BM_FloorTransitionInverse);

} // namespace
} // namespace cheheng

int main(int argc, char** argv) {
    using cheheng::bench::Goal;
    return cheheng::bench::runWithRatios(
        argc, argv,
        {
            {"integrator / 12 sin+cos", "BM_Integrator", "BM_FloorIntegrator", Goal::AtMost, 2},
            {"forward program / 12 sin+cos", "BM_ForwardProgram", "BM_FloorForwardProgram", Goal::AtMost, 2},
            {"inverse search, example point / its sin+cos", "BM_InverseSearch", "BM_FloorInverseSearch",
             Goal::AtMost, 2},
            {"transition series (centre) / 4 sin+cos", "BM_TransitionSeries", "BM_FloorTransitionSeries",
             Goal::AtMost, 2},
            {"transition series (inverse) / 4 sin+cos", "BM_TransitionInverse", "BM_FloorTransitionInverse",
             Goal::AtMost, 2},
            {"transition series (centre) / 4 sin+cos and its 5 pow", "BM_TransitionSeries",
             "BM_FloorSeriesWithPowers", Goal::AtMost, 2},
            {"transition series (inverse) / 4 sin+cos and its 5 pow", "BM_TransitionInverse",
             "BM_FloorSeriesWithPowers", Goal::AtMost, 2},
        });
}
