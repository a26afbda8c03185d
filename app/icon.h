#pragma once
#include <QPixmap>

namespace cheheng {

// The window's 17 x 26 icon picture, a surveyor's ranging pole; also the pointer
// over the credit label, pointing with the pole's tip.
QPixmap iconPicture();
inline constexpr int kIconTipX = 8;
inline constexpr int kIconTipY = 25;

} // namespace cheheng
