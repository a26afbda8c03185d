#include "command_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include "fonts.h"

namespace cheheng {

CommandButton::CommandButton(const QString& name, const QString& caption, Look look, QWidget* parent)
    : QPushButton(caption, parent), look_(look) {
    setObjectName(name);
    setFont(songFont(9));
    setFocusPolicy(Qt::StrongFocus);
    if (look != Look::Standard) {
        const QColor face = faceColour(look);
        setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: black;"
                                     " border: 1px solid rgb(64, 64, 64); }"
                                     " QPushButton:pressed { border: 2px solid rgb(0, 0, 0); }"
                                     " QPushButton:focus { border: 1px solid rgb(0, 0, 0); }")
                          .arg(face.name()));
    }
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

void CommandButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    // Break the caption between characters into lines that fit, and set them close
    // together so that two lines fit the button's height.
    const QRect area = rect().adjusted(3, 2, -3, -2);
    const QFontMetrics metrics(font());
    QStringList lines;
    QString line;
    for (const QChar ch : text()) {
        if (!line.isEmpty() && metrics.horizontalAdvance(line + ch) > area.width()) {
            lines << line;
            line.clear();
        }
        line += ch;
    }
    if (!line.isEmpty()) lines << line;
    const int lineHeight = qMin(metrics.height(), QFontInfo(font()).pixelSize() + 2);
    int top = area.top() + (area.height() - lineHeight * static_cast<int>(lines.size())) / 2;
    painter.setPen(
        option.palette.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    for (const QString& text : lines) {
        painter.drawText(QRect(area.left(), top, area.width(), lineHeight),
                         Qt::AlignCenter | Qt::TextDontClip, text);
        top += lineHeight;
    }
}

} // namespace cheheng
