#include "label_layout.h"

#include <algorithm>

namespace cheheng {

std::vector<PlacedLabel> placeLabels(const std::vector<LabelWish>& wishes, const QRectF& band, int rows,
                                     int rowLines, const QFontMetricsF& metrics, bool leaders, double gap) {
    std::vector<PlacedLabel> placed;
    std::vector<QRectF> taken; // the labels and their leaders, each grown by the gap
    const double lineHeight = metrics.height();
    const double rowHeight = lineHeight * rowLines + 1; // a pixel between the rows
    rows = std::max(1, std::min(rows, static_cast<int>(band.height() / std::max(1.0, rowHeight))));
    auto free = [&](const QRectF& r) {
        return std::none_of(taken.begin(), taken.end(), [&](const QRectF& t) { return t.intersects(r); });
    };
    for (std::size_t w = 0; w < wishes.size(); ++w) {
        const LabelWish& wish = wishes[w];
        const double left = std::max(band.left(), wish.left.value_or(band.left()));
        const double right = std::min(band.right(), wish.right.value_or(band.right()));
        bool done = false;
        for (std::size_t f = 0; f < wish.forms.size() && !done; ++f) {
            const QStringList& lines = wish.forms[f];
            if (lines.isEmpty() || lines.size() > rowLines) continue;
            double width = 0;
            for (const QString& line : lines)
                width = std::max(width, metrics.horizontalAdvance(line));
            if (width > right - left) continue;
            const double x = std::clamp(wish.x - width / 2, left, right - width);
            const double height = lineHeight * static_cast<double>(lines.size());
            // The lowest row first: its label is nearest its point.
            for (int row = rows - 1; row >= 0 && !done; --row) {
                const double rowBottom = band.top() + rowHeight * (row + 1);
                const QRectF rect(x, rowBottom - height, width, height);
                const QRectF grown = rect.adjusted(-gap, 0, gap, 0);
                if (!free(grown)) continue;
                // The leader from the label's foot down to the band's bottom.
                const QRectF leader(std::clamp(wish.x, rect.left(), rect.right()) - gap / 2, rect.bottom(),
                                    gap, band.bottom() - rect.bottom());
                if (leaders && leader.height() > 0 && !free(leader)) continue;
                // Nor may it cover a leader of a label above it, which `free` saw.
                taken.push_back(grown);
                if (leaders && leader.height() > 0) taken.push_back(leader);
                placed.push_back({w, f, row, rect, lines});
                done = true;
            }
        }
    }
    return placed;
}

} // namespace cheheng
