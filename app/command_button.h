#pragma once
#include <QFont>
#include <QList>
#include <QPushButton>
#include <QStringList>

class QFontMetrics;

namespace cheheng {

// A command button of the main window. Its caption is written with "|" between its
// words, where it may wrap ("直线|方位角"); text() is the caption without the marks.
// A caption wider than the narrow button wraps onto balanced lines (see
// balancedLines). Three looks: the system's button face, or a flat coloured face
// the button paints itself.
class CommandButton : public QPushButton {
    Q_OBJECT
  public:
    enum class Look { Standard, Cyan, Pink };

    CommandButton(const QString& name, const QString& markedCaption, Look look, QWidget* parent);
    Look look() const { return look_; }

    static QColor faceColour(Look look); // invalid for Standard

    // The caption's lines as the button draws them, in its font and width.
    QStringList captionLines() const;

    // Breaks text into the fewest lines no wider than width, and among those into the
    // most even ones: the widest line as narrow as it can be. The breaks are taken
    // between words (wordBreaks: the positions in text where a word begins) where
    // those give lines that fit; only where they cannot does the text break between
    // any two characters. No line is a single character while another break would do.
    static QStringList balancedLines(const QString& text, const QList<int>& wordBreaks,
                                     const QFontMetrics& metrics, int width);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QRect captionArea() const;

    Look look_;
    QList<int> wordBreaks_;
    // The caption's lines as last found, and the width, font and text they fit.
    mutable QStringList lines_;
    mutable int linesWidth_ = -1;
    mutable QFont linesFont_;
    mutable QString linesText_;
};

} // namespace cheheng
