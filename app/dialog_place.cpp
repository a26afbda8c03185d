#include "dialog_place.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QScreen>
#include <QWidget>

namespace cheheng {

int titleBarWidth(const QString& title) {
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int button = metrics.height() + 6; // an icon or a button, with its spacing
    return metrics.horizontalAdvance(title) + 4 * button + 2 * metrics.height();
}

void reserveTitleWidth(QGridLayout* layout, const QString& title) {
    const char* reserved = "cheheng_titleWidth";
    if (layout->property(reserved).isValid()) return;
    layout->setProperty(reserved, true);
    const QMargins margins = layout->contentsMargins();
    const int width = titleBarWidth(title) - margins.left() - margins.right();
    layout->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), layout->rowCount(),
                    0, 1, qMax(1, layout->columnCount()));
}

void centreOverParent(QWidget* dialog) {
    QWidget* parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    const bool placed = parent && (parent->isVisible() || parent->testAttribute(Qt::WA_Moved));
    QScreen* screen = parent ? parent->screen() : dialog->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QRect over = placed ? parent->frameGeometry() : area;

    // The dialog's own frame is not known before the window manager has framed it:
    // take the parent's frame as its pattern.
    QMargins frame;
    if (placed) {
        const QRect inner = parent->geometry();
        const QRect outer = parent->frameGeometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }
    QRect box(QPoint(), dialog->size().grownBy(frame));
    box.moveCenter(over.center());
    // Inside the free area, the top left corner first so that the title bar stays reachable.
    box.moveRight(qMin(box.right(), area.right()));
    box.moveBottom(qMin(box.bottom(), area.bottom()));
    box.moveLeft(qMax(box.left(), area.left()));
    box.moveTop(qMax(box.top(), area.top()));
    dialog->setGeometry(QRect(box.topLeft() + QPoint(frame.left(), frame.top()), dialog->size()));
}

} // namespace cheheng
