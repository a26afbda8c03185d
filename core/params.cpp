#include "params.h"

#include "number_text.h"

namespace cheheng {

std::span<const RecordRow> recordRows() {
    using K = ParamKind;
    static constexpr RecordRow rows[] = {
        {1, "x", K::Loose},    {2, "y", K::Loose},    {3, "px", K::Loose},   {4, "py", K::Loose},
        {5, "px3", K::Loose},  {6, " py3", K::Loose}, {7, "x0", K::Number},  {8, "y0", K::Number},
        {9, "x1", K::Number},  {10, "y1", K::Number}, {11, "p", K::Number},  {12, "o", K::Number},
        {13, "c", K::Number},  {14, "k", K::None},    {15, "r", K::Number},  {16, "q", K::Number},
        {17, "n", K::Loose},   {18, "ls", K::Number}, {19, "l", K::Loose},   {20, "i", K::Number},
        {21, "h", K::Number},  {22, "k1", K::Loose},  {23, "z", K::Loose},   {24, "pz", K::Loose},
        {25, "e", K::Number},  {26, "f", K::Number},  {27, "m", K::Number},  {28, "i0", K::Number},
        {29, "r2", K::Number}, {30, "k2", K::Loose},  {31, "pz2", K::Number}, {32, "f2", K::Number},
        {33, "d", K::Loose},   {34, "g", K::Number},  {35, "px2", K::Number}, {36, "py2", K::Number},
        {37, "hy", K::Number}, {38, "c2", K::Loose},  {39, "r0", K::Number},
    };
    return rows;
}

std::optional<double> looseNumber(const Loose& value) {
    if (std::holds_alternative<std::monostate>(value)) return 0.0;
    if (const double* number = std::get_if<double>(&value)) return *number;
    return parseNumber(std::get<std::string>(value));
}

std::string looseText(const Loose& value) {
    if (std::holds_alternative<std::monostate>(value)) return {};
    if (const double* number = std::get_if<double>(&value)) return plainNumber(*number);
    return std::get<std::string>(value);
}

} // namespace cheheng
