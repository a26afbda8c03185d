// Slope staking on the whole route against the straight-line slope-staking
// commands (直线边坡放样1 and 2), on a straight where both apply: the one test that
// links both (the route library does not link the commands).
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <optional>
#include <string>

#include "core/dialogue.h"
#include "core/number_text.h"
#include "core/params.h"
#include "core/run.h"
#include "inverse/slope_staking.h"
#include "route/slope_staking.h"

namespace cheheng {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;

// Answers the prompts in order; an answer left out (nullopt) takes what the prompt
// offers, as a user pressing Enter does.
class Answers : public Dialogue {
  public:
    explicit Answers(std::deque<std::optional<std::string>> answers) : answers_(std::move(answers)) {}
    std::optional<std::string> ask(std::string_view prompt, std::string_view offered) override {
        if (answers_.empty()) {
            ADD_FAILURE() << "unanswered prompt " << prompt;
            return std::nullopt;
        }
        std::optional<std::string> a = answers_.front();
        answers_.pop_front();
        return a ? *a : std::string(offered);
    }
    void message(std::string_view text) override { ADD_FAILURE() << "message box: " << text; }
    void appendLog(std::string_view text, bool) override { log += text; }
    void moveCaretToEnd() override {}
    std::size_t logEnd() const override { return log.size(); }
    void takeBackLog(std::size_t end) override { log.resize(end); }
    std::size_t left() const { return answers_.size(); }
    std::string log;

  private:
    std::deque<std::optional<std::string>> answers_;
};

std::string text(double v) {
    return plainNumber(v);
}

// A straight from (2500, 4000) on the azimuth 57.3°, K1+000 to K1+500, rising 1 %
// from 50; 7.5 m a side falling 2 %; slopes 1:2 (left fill), 1:1 (left cut), 1:1.25
// (right fill), 1:0.5 (right cut), whose gradients 1/m are exact.
constexpr double kX0 = 2500, kY0 = 4000, kAzimuth = 57.3, kStart = 1000;

route::Route straight() {
    route::ElementTable plan;
    plan.rows.push_back({route::StationValue{kStart, 0}, route::Point{kX0, kY0}, kAzimuth, 500,
                         route::kStraightRadius, route::kStraightRadius, 0, 2});
    route::RouteTables t;
    t.plan = plan;
    t.profile.rows = {{{kStart, 0}, 50, 0, route::VerticalCurveKind::Parabola, 2},
                      {{kStart + 500, 0}, 55, 0, route::VerticalCurveKind::Parabola, 3}};
    route::SectionRow row;
    row.station = {kStart, 0};
    row.leftWidth = row.rightWidth = 7.5;
    row.leftCrossfall = row.rightCrossfall = 2;
    row.leftFill = 2;
    row.leftCut = 1;
    row.rightFill = 1.25;
    row.rightCut = 0.5;
    t.sections.rows.push_back(row);
    route::Built<route::Route> b = route::Route::build(t);
    EXPECT_TRUE(b.ok());
    return std::move(*b.value);
}

// The point `along` the straight from its start and `offset` off it (right positive).
route::Point onStraight(double along, double offset) {
    return {kX0 + along * std::cos(kAzimuth * kDeg) + offset * std::cos((kAzimuth + 90) * kDeg),
            kY0 + along * std::sin(kAzimuth * kDeg) + offset * std::sin((kAzimuth + 90) * kDeg)};
}

TEST(SlopeStakingAgreement, TheRouteAndTheStraightLineCommandsAgreeOnAStraight) {
    const route::Route r = straight();
    struct Case {
        double along, offset, measured;
    };
    const Case cases[] = {
        {30, 12, 49.0},      // right, fill
        {45.5, -9.3, 52.0},  // left, cut
        {80, 20, 46.0},      // right, fill, far out
        {12, -15, 48.0},     // left, fill
        {60.25, 8.1, 51.5},  // right, cut
        {200, -11.75, 52.2}, // left, cut
    };
    for (const Case& c : cases) {
        const route::Point rod = onStraight(c.along, c.offset);
        const route::SlopeStake s = route::slopeStake(r, rod, c.measured);
        // The gradient a surveyor gives the commands: rise per metre outward, falling
        // for a fill, rising for a cut, 1/m of the side's ratio.
        const bool left = c.offset < 0;
        const bool fill = s.fillCut > 0;
        const double m = left ? (fill ? 2 : 1) : (fill ? 1.25 : 0.5);
        const double n = (fill ? -1 : 1) / m;
        const std::string where = "along " + text(c.along) + " offset " + text(c.offset);

        // 直线边坡放样2: the rod, the straight by two points and its start station, the
        // gradient; then the grade-line edge step: width 7.5, down 0, cross slope 2 %,
        // the station as offered, start station, grade, up, start elevation.
        const route::Point second = onStraight(100, 0);
        ParameterSet p2;
        Answers ui2({text(rod.x), text(rod.y), text(c.measured), text(kX0), text(kY0), text(second.x),
                     text(second.y), text(kStart), text(n), "7.5", "0", "0.02", std::nullopt, text(kStart),
                     "0.01", "1", "50"});
        ASSERT_TRUE(runCommand(p2, ui2, zxbpfy2)) << where;
        EXPECT_EQ(ui2.left(), 0u);
        EXPECT_NEAR(s.station.value, p2[P::p], 1e-9) << where;
        EXPECT_NEAR(s.hingeElevation, *looseNumber(p2[P::pz]), 1e-9) << where;
        const double l = *looseNumber(p2[P::l]);
        EXPECT_NEAR(s.move, l, 1e-9) << where;
        // The fill (+) or cut (−) at the rod, t = −l·n.
        EXPECT_NEAR(s.designAtRod - c.measured, -l * n, 1e-9) << where;

        // 直线边坡放样1: the centre and edge points of the station, the edge's
        // elevation, the ground, the width and the gradient give the catch point.
        const double along = p2[P::p] - kStart;
        const route::Point centre = onStraight(along, 0);
        const route::Point edge = onStraight(along, left ? -7.5 : 7.5);
        ParameterSet p1;
        Answers ui1({text(centre.x), text(centre.y), text(edge.x), text(edge.y),
                     text(*looseNumber(p2[P::pz])), text(c.measured), "7.5", text(n)});
        ASSERT_TRUE(runCommand(p1, ui1, zxbpfy1)) << where;
        EXPECT_EQ(ui1.log.find("相反"), std::string::npos) << where; // the gradient's sign was right
        EXPECT_NEAR(s.catchPoint.x, *looseNumber(p1[P::px3]), 1e-8) << where;
        EXPECT_NEAR(s.catchPoint.y, *looseNumber(p1[P::py3]), 1e-8) << where;
        EXPECT_NEAR(std::abs(s.catchOffset) - 7.5, *looseNumber(p1[P::d]), 1e-9) << where;
    }
}

} // namespace
} // namespace cheheng
