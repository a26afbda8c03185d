#pragma once
#include <QFont>

namespace cheheng {

// "宋体" at the given size; where that face is missing, the nearest Song-style CJK
// face the desktop has (Noto Serif CJK SC on Debian's fonts-noto-cjk).
QFont songFont(qreal pointSize);

} // namespace cheheng
