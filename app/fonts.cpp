/*
 * Builds a font from an ordered list of families, so an earlier installed face wins, at a possibly
 * fractional point size.
 */
#include "fonts.h"

#include <QStringList>

namespace cheheng {

QFont songFont(qreal pointSize) {
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                      QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("WenQuanYi Zen Hei")});
    font.setPointSizeF(pointSize);
    return font;
}

} // namespace cheheng
