#pragma once
// The libraries' texts (UTF-8) and numbers as the windows show them.
#include <QString>
#include <string>

#include "core/number_text.h"

namespace cheheng {

inline QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// A length, coordinate or elevation with three decimals, as the log writes it.
inline QString f3(double v) {
    return qs(formatFixed(v, 3));
}

} // namespace cheheng
