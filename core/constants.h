#pragma once

namespace cheheng {

// The 15-digit value that every degree-radian conversion of the program uses. It
// lies about 1E-15 below the true pi; results depend on it in their last digits.
inline constexpr double kPi = 3.14159265358979;

} // namespace cheheng
