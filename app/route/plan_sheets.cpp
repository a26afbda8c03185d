/*
 * Cuts a route into sheets laid along it. planSheets() samples the centre line, gives each sheet
 * the longest run that sheetOf() accepts, evens the runs out when the last is short, and builds a
 * frame for each. Neighbouring runs share a sample, so the line continues from sheet to sheet
 * without a gap. toSheet() and toPage() then apply a frame's centre and turn to scene points.
 */
#include "plan_sheets.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace cheheng {
namespace {

struct Sample {
    double distance;
    QPointF at; // scene
};

// The run of samples [first, last] on one sheet: its frame, or nullopt when it
// does not fit within `room`.
std::optional<PlanSheet> sheetOf(const std::vector<Sample>& s, std::size_t first, std::size_t last,
                                 QSizeF room, double startAngle) {
    const QPointF chord = s[last].at - s[first].at;
    // A run whose ends meet has no chord to follow, so the direction at its start is used.
    const double angle =
        std::hypot(chord.x(), chord.y()) > 1e-6 ? std::atan2(chord.y(), chord.x()) : startAngle;
    const double c = std::cos(angle), sn = std::sin(angle);
    double u0 = INFINITY, u1 = -INFINITY, v0 = INFINITY, v1 = -INFINITY;
    for (std::size_t k = first; k <= last; ++k) {
        const QPointF p = s[k].at;
        const double u = p.x() * c + p.y() * sn, v = -p.x() * sn + p.y() * c;
        u0 = std::min(u0, u);
        u1 = std::max(u1, u);
        v0 = std::min(v0, v);
        v1 = std::max(v1, v);
        // The box around the run, u along the chord and v across it, can only grow, so the first
        // excess settles the matter.
        if (u1 - u0 > room.width() || v1 - v0 > room.height()) return std::nullopt;
    }
    const double um = (u0 + u1) / 2, vm = (v0 + v1) / 2;
    PlanSheet sheet;
    sheet.from = s[first].distance;
    sheet.to = s[last].distance;
    sheet.angle = angle;
    // The middle of the box, turned back into the scene. At a quarter turn the point (3, 7) has u
    // = 7 and v = -3, and comes back as (3, 7).
    sheet.centre = QPointF(um * c - vm * sn, um * sn + vm * c);
    return sheet;
}

} // namespace

QPointF PlanSheet::toSheet(QPointF scene) const {
    const QPointF d = scene - centre;
    const double c = std::cos(angle), s = std::sin(angle);
    return {d.x() * c + d.y() * s, -d.x() * s + d.y() * c};
}

// QTransform applies the last call first: a point is taken relative to the centre, turned, scaled
// and then moved to the middle of the area.
QTransform PlanSheet::toPage(const QRectF& area, double unitsPerMetre) const {
    QTransform t;
    t.translate(area.center().x(), area.center().y());
    t.scale(unitsPerMetre, unitsPerMetre);
    t.rotateRadians(-angle);
    t.translate(-centre.x(), -centre.y());
    return t;
}

std::vector<PlanSheet> planSheets(const route::Route& route, const PlanDrawing& drawing, QSizeF size,
                                  double margin) {
    const route::Alignment& plan = route.plan();
    const double start = plan.startDistance(), end = plan.endDistance();
    const QSizeF room(size.width() - 2 * margin, size.height() - 2 * margin);
    // Written as negated comparisons so that a NaN is refused too.
    if (!(room.width() > 0 && room.height() > 0) || !(end > start)) return {};
    // The centre line every few hundredths of a sheet, and at its end.
    const double step = std::max(0.05, std::min(room.width(), room.height()) / 200);
    std::vector<Sample> samples;
    for (double d = start; d < end; d += step)
        samples.push_back({d, drawing.toScene(plan.at(d).point)});
    // The loop stops short of the end, so the exact end is added; there are then at least two
    // samples and at least one run.
    samples.push_back({end, drawing.toScene(plan.at(end).point)});
    auto tangentAt = [&](std::size_t k) {
        // East, azimuth 90, gives angle 0; north gives minus a quarter turn, which is up where y
        // runs down.
        const double az = plan.at(samples[k].distance).azimuth * 3.14159265358979323846 / 180;
        // Scene x is east, y south: an azimuth from north turns into this angle.
        return std::atan2(-std::cos(az), std::sin(az));
    };

    // Each sheet as long a run as it holds.
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t first = 0; first + 1 < samples.size();) {
        std::size_t last = first + 1;
        while (last + 1 < samples.size() && sheetOf(samples, first, last + 1, room, tangentAt(first)))
            ++last;
        runs.push_back({first, last});
        // The next run begins on the sample that ended this one.
        first = last;
    }
    // A short last run: runs of equal length instead, where each fits.
    const std::size_t n = runs.size();
    const double share = (end - start) / static_cast<double>(n);
    // With 2300 m and sheets holding 1000, the last run is 300 and the equal share 767; 300 is
    // below 0.6 * 767 = 460, so three runs of about 767 are tried.
    if (n > 1 && samples[runs.back().second].distance - samples[runs.back().first].distance < 0.6 * share) {
        std::vector<std::pair<std::size_t, std::size_t>> even;
        std::size_t first = 0;
        bool fits = true;
        for (std::size_t k = 1; k <= n && fits; ++k) {
            std::size_t last = first;
            // The last run takes the end itself, so rounding in the product cannot drop the final
            // sample.
            const double to = k == n ? end : start + share * static_cast<double>(k);
            while (last + 1 < samples.size() && samples[last + 1].distance <= to + 1e-9)
                ++last;
            fits = last > first && sheetOf(samples, first, last, room, tangentAt(first)).has_value();
            even.push_back({first, last});
            first = last;
        }
        // One equal run that does not fit, as a bend may cause, keeps the longest runs found
        // first.
        if (fits) runs = std::move(even);
    }

    std::vector<PlanSheet> sheets;
    for (const auto& [first, last] : runs) {
        PlanSheet sheet = *sheetOf(samples, first, last, room, tangentAt(first));
        sheet.size = size;
        sheets.push_back(sheet);
    }
    return sheets;
}

} // namespace cheheng
