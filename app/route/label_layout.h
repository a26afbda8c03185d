#pragma once
// Labels of a drawing placed off each other: each label has its forms, fullest
// first, and is placed in the first form and the first row of a band where it
// touches no label placed before it (nor the leader line that ties a label of a
// higher row to its point below); a label that fits in no form is left out. Labels
// are taken in the order given, so that the ones given first win the room.
#include <QFontMetricsF>
#include <QRectF>
#include <QStringList>
#include <optional>
#include <vector>

namespace cheheng {

struct LabelWish {
    double x = 0;                   // where the label's centre wants to be
    std::vector<QStringList> forms; // each a label of one or more lines, fullest first
    // The label may not reach beyond these (a grade's label stays between its PVIs).
    std::optional<double> left, right;
};

struct PlacedLabel {
    std::size_t wish = 0, form = 0;
    int row = 0;
    QRectF rect;
    QStringList lines;
};

// Places the wishes in `band`, split into `rows` rows of `rowLines` lines each,
// the lowest row tried first; a label is centred on its x and moved sideways into
// the band where it would leave it. `leaders`: a label of a higher row keeps the
// rows below it clear along its x, where its leader line runs down. `gap`: the
// room kept between labels, pixels.
std::vector<PlacedLabel> placeLabels(const std::vector<LabelWish>& wishes, const QRectF& band, int rows,
                                     int rowLines, const QFontMetricsF& metrics, bool leaders,
                                     double gap = 3);

} // namespace cheheng
