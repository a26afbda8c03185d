#include "command_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>
#include <functional>
#include <limits>

#include "fonts.h"

namespace cheheng {
namespace {

constexpr QChar kWordMark = QLatin1Char('|');
constexpr int kLongestSearched = 11; // breaks, that is a caption of 12 characters

// Returns the text without marks and appends to breaks the position where each later word begins:
// "直线|方位角" gives "直线方位角" and 2. The list must come in empty, since its last entry is compared with
// new positions.
QString withoutMarks(const QString& marked, QList<int>* breaks) {
    QString text;
    for (const QChar ch : marked) {
        if (ch == kWordMark) {
            // A mark at the very start, or a second one in a row, would give an empty line and is
            // passed over.
            if (!text.isEmpty() && (breaks->isEmpty() || breaks->last() != text.size()))
                breaks->append(text.size());
            continue;
        }
        text += ch;
    }
    // The same for a mark at the end, known only once the whole text has been read.
    if (!breaks->isEmpty() && breaks->last() == text.size()) breaks->removeLast();
    return text;
}

// The best way to break text at lineCount - 1 of the candidate positions, or an
// empty list when no choice gives lines that fit (or, with noSingles, only ones
// that leave a character alone on a line).
QStringList bestBreaks(const QString& text, const QList<int>& candidates, int lineCount, bool noSingles,
                       const QFontMetrics& metrics, int width) {
    QStringList best;
    int bestWidest = std::numeric_limits<int>::max();
    QList<int> chosen;
    // A std::function so that the lambda can call itself. Each level adds one break to the right
    // of the last, so chosen stays ascending and no combination comes twice. With too few
    // candidates the full length is never reached and the result stays empty.
    std::function<void(int)> choose = [&](int from) {
        if (chosen.size() == lineCount - 1) {
            QStringList lines;
            int widest = 0;
            int start = 0;
            for (int k = 0; k <= chosen.size(); ++k) {
                const int end = k < chosen.size() ? chosen[k] : int(text.size());
                const QString line = text.mid(start, end - start);
                // Gives up this combination only; the search goes on with the next.
                if (noSingles && line.size() == 1) return;
                widest = qMax(widest, metrics.horizontalAdvance(line));
                if (widest > width) return;
                lines << line;
                start = end;
            }
            // Strictly less, so among equally even choices the first one found stays.
            if (widest < bestWidest) {
                bestWidest = widest;
                best = lines;
            }
            return;
        }
        for (int k = from; k < candidates.size(); ++k) {
            chosen.append(candidates[k]);
            choose(k + 1);
            chosen.removeLast();
        }
    };
    choose(0);
    return best;
}

} // namespace

CommandButton::CommandButton(const QString& name, const QString& markedCaption, Look look, QWidget* parent)
    : QPushButton(parent), look_(look) {
    setText(withoutMarks(markedCaption, &wordBreaks_));
    setObjectName(name);
    setFont(songFont(9));
    setFocusPolicy(Qt::StrongFocus);
}

QColor CommandButton::faceColour(Look look) {
    switch (look) {
    case Look::Cyan:
        return QColor(0, 255, 255);
    case Look::Pink:
        return QColor(255, 192, 192);
    case Look::Standard:
        break;
    }
    return {};
}

QStringList CommandButton::balancedLines(const QString& text, const QList<int>& wordBreaks,
                                         const QFontMetrics& metrics, int width) {
    if (text.size() <= 1 || metrics.horizontalAdvance(text) <= width) return {text};
    QList<int> everyBreak;
    // Positions are UTF-16 units; a break before a low surrogate would cut one character in two.
    for (int k = 1; k < text.size(); ++k)
        if (!text[k].isLowSurrogate()) everyBreak.append(k);
    QList<int> words;
    // Drops positions that are out of range, repeated or inside a surrogate pair. The sorting
    // after it matters because bestBreaks takes its candidates in ascending order.
    for (int k : wordBreaks)
        if (k > 0 && k < text.size() && everyBreak.contains(k) && !words.contains(k)) words.append(k);
    std::sort(words.begin(), words.end());

    // The search tries every choice of breaks: captions are a few words long. A
    // longer text is filled line by line.
    if (everyBreak.size() <= kLongestSearched) {
        // The nesting sets the priorities: fewest lines first, then no single characters, then
        // breaks between words. With characters of equal width and room for two, "直线方位角" needs
        // three lines, one of them inevitably single, and becomes 直, 线方, 位角. If even one character
        // is too wide, the loops end and the filling below takes over.
        for (int lineCount = 2; lineCount <= everyBreak.size() + 1; ++lineCount)
            for (bool noSingles : {true, false})
                for (const QList<int>* candidates : {&words, &everyBreak})
                    if (QStringList lines =
                            bestBreaks(text, *candidates, lineCount, noSingles, metrics, width);
                        !lines.isEmpty())
                        return lines;
    }
    // Filled line by line; a character that fits no line has one of its own.
    QStringList lines;
    QString line;
    int start = 0;
    // The end of the text is added as a last break so that the final piece is handled too.
    for (int k : everyBreak + QList<int>{int(text.size())}) {
        const QString piece = text.mid(start, k - start);
        if (!line.isEmpty() && metrics.horizontalAdvance(line + piece) > width) {
            lines << line;
            line.clear();
        }
        line += piece;
        start = k;
    }
    if (!line.isEmpty()) lines << line;
    return lines;
}

// Both the wrapping and the drawing use this rectangle; they must agree, or lines that were
// measured to fit would run over the edge.
QRect CommandButton::captionArea() const {
    return rect().adjusted(3, 2, -3, -2);
}

QStringList CommandButton::captionLines() const {
    // Kept for the width, font and text they were found for: a paint reuses them.
    const int width = captionArea().width();
    if (width != linesWidth_ || font() != linesFont_ || text() != linesText_) {
        lines_ = balancedLines(text(), wordBreaks_, QFontMetrics(font()), width);
        linesWidth_ = width;
        linesFont_ = font();
        linesText_ = text();
    }
    return lines_;
}

void CommandButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    QColor textColour =
        option.palette.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    if (look_ == Look::Standard) {
        painter.drawControl(QStyle::CE_PushButton, option);
    } else {
        // A flat face in its colour inside a border: 1 px dark grey, black with the
        // focus, 2 px black while pressed. Painted here rather than by a style sheet
        // a button, which the window would parse once for each of them.
        const QRect face = rect();
        painter.fillRect(face, faceColour(look_));
        const int edge = isDown() ? 2 : 1;
        const QColor edgeColour = isDown() || hasFocus() ? QColor(0, 0, 0) : QColor(64, 64, 64);
        painter.fillRect(QRect(face.left(), face.top(), face.width(), edge), edgeColour);
        painter.fillRect(QRect(face.left(), face.bottom() - edge + 1, face.width(), edge), edgeColour);
        painter.fillRect(QRect(face.left(), face.top(), edge, face.height()), edgeColour);
        painter.fillRect(QRect(face.right() - edge + 1, face.top(), edge, face.height()), edgeColour);
        textColour = QColor(0, 0, 0);
    }

    // The lines are set close together, so that two of them fit the button's height.
    const QRect area = captionArea();
    const QFontMetrics metrics(font());
    const QStringList lines = captionLines();
    const int lineHeight = qMin(metrics.height(), QFontInfo(font()).pixelSize() + 2);
    int top = area.top() + (area.height() - lineHeight * static_cast<int>(lines.size())) / 2;
    painter.setPen(textColour);
    for (const QString& line : lines) {
        painter.drawText(QRect(area.left(), top, area.width(), lineHeight),
                         Qt::AlignCenter | Qt::TextDontClip, line);
        top += lineHeight;
    }
}

} // namespace cheheng
