/*
 * Keeps the table of record rows and turns a loose value into a number or into text. Both
 * conversions test the variant in the same order: nothing, then a number, and what is left must be
 * text. A stored text is read with parseNumber, so it follows the rules of a typed entry.
 */
#include "params.h"

#include "number_text.h"

namespace cheheng {

std::span<const RecordRow> recordRows() {
    using K = ParamKind;
    // Static storage keeps the array alive after the return, which the span needs because it only
    // points at the rows.
    static constexpr RecordRow rows[] = {
        {1, "x", K::LooseValue},   {2, "y", K::LooseValue},   {3, "px", K::LooseValue},
        {4, "py", K::LooseValue},  {5, "px3", K::LooseValue}, {6, " py3", K::LooseValue},
        {7, "x0", K::Number},      {8, "y0", K::Number},      {9, "x1", K::Number},
        {10, "y1", K::Number},     {11, "p", K::Number},      {12, "o", K::Number},
        {13, "c", K::Number},      {14, "k", K::None},        {15, "r", K::Number},
        {16, "q", K::Number},      {17, "n", K::LooseValue},  {18, "ls", K::Number},
        {19, "l", K::LooseValue},  {20, "i", K::Number},      {21, "h", K::Number},
        {22, "k1", K::LooseValue}, {23, "z", K::LooseValue},  {24, "pz", K::LooseValue},
        {25, "e", K::Number},      {26, "f", K::Number},      {27, "m", K::Number},
        {28, "i0", K::Number},     {29, "r2", K::Number},     {30, "k2", K::LooseValue},
        {31, "pz2", K::Number},    {32, "f2", K::Number},     {33, "d", K::LooseValue},
        {34, "g", K::Number},      {35, "px2", K::Number},    {36, "py2", K::Number},
        {37, "hy", K::Number},     {38, "c2", K::LooseValue}, {39, "r0", K::Number},
    };
    return rows;
}

std::optional<double> looseNumber(const Loose& value) {
    if (std::holds_alternative<std::monostate>(value)) return 0.0;
    if (const double* number = std::get_if<double>(&value)) return *number;
    // Only the string alternative is left here, so std::get cannot throw; "12.50" gives 12.5 and
    // "abc" gives nullopt.
    return parseNumber(std::get<std::string>(value));
}

std::string looseText(const Loose& value) {
    if (std::holds_alternative<std::monostate>(value)) return {};
    if (const double* number = std::get_if<double>(&value)) return plainNumber(*number);
    return std::get<std::string>(value);
}

} // namespace cheheng
