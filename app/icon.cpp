#include "icon.h"

#include <QPainter>

namespace cheheng {

QPixmap iconPicture() {
    QPixmap picture(17, 26);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    // The flag at the top.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 200, 0));
    p.drawPolygon(QPolygon({QPoint(10, 1), QPoint(16, 3), QPoint(10, 6)}));
    // The pole: red and white bands with a dark outline.
    for (int band = 0; band < 5; ++band) {
        p.setBrush(band % 2 == 0 ? QColor(220, 0, 0) : QColor(255, 255, 255));
        p.drawRect(7, 1 + band * 4, 3, 4);
    }
    p.setPen(QColor(40, 40, 40));
    p.setBrush(Qt::NoBrush);
    p.drawRect(6, 0, 4, 21);
    // The steel tip.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 90, 90));
    p.drawPolygon(QPolygon({QPoint(6, 21), QPoint(11, 21), QPoint(kIconTipX, kIconTipY + 1)}));
    return picture;
}

} // namespace cheheng
