#pragma once
// The parameter set: the 38 named values that every command shares, each with its
// fixed row on the record sheet. A number parameter always holds a double; a loose
// parameter holds nothing, a number or a text (the text exactly as it was typed).
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "constants.h"

namespace cheheng {

using Loose = std::variant<std::monostate, double, std::string>;

struct NumberParam {
    int row;
};
struct LooseParam {
    int row;
};

// Parameters by record name; the number is the row on the record sheet.
namespace P {
inline constexpr LooseParam x{1}, y{2}, px{3}, py{4}, px3{5}, py3{6};
inline constexpr NumberParam x0{7}, y0{8}, x1{9}, y1{10}, p{11}, o{12}, c{13};
// Row 14 carries the name "k" and belongs to no parameter.
inline constexpr NumberParam r{15}, q{16};
inline constexpr LooseParam n{17};
inline constexpr NumberParam ls{18};
inline constexpr LooseParam l{19};
inline constexpr NumberParam i{20}, h{21};
inline constexpr LooseParam k1{22}, z{23}, pz{24};
inline constexpr NumberParam e{25}, f{26}, m{27}, i0{28}, r2{29};
inline constexpr LooseParam k2{30};
inline constexpr NumberParam pz2{31}, f2{32};
inline constexpr LooseParam d{33};
inline constexpr NumberParam g{34}, px2{35}, py2{36}, hy{37};
inline constexpr LooseParam c2{38};
inline constexpr NumberParam r0{39};
} // namespace P

enum class ParamKind { None, Number, LooseValue };

struct RecordRow {
    int row;
    std::string_view name; // the label in column A
    ParamKind kind;
};

inline constexpr int kFirstRow = 1;
inline constexpr int kLastRow = 39;
inline constexpr int kUnusedRow = 14;

// Rows 1 to 39 in order, with their labels (" py3" has its leading blank).
std::span<const RecordRow> recordRows();

class ParameterSet {
  public:
    double& operator[](NumberParam param) { return numbers_[static_cast<std::size_t>(param.row)]; }
    double operator[](NumberParam param) const { return numbers_[static_cast<std::size_t>(param.row)]; }
    Loose& operator[](LooseParam param) { return loose_[static_cast<std::size_t>(param.row)]; }
    const Loose& operator[](LooseParam param) const { return loose_[static_cast<std::size_t>(param.row)]; }

    bool operator==(const ParameterSet&) const = default;

  private:
    std::array<double, kLastRow + 1> numbers_{};
    std::array<Loose, kLastRow + 1> loose_{};
};

// The number a loose value stands for: nothing counts as 0, a number as itself, a
// text as the number it reads as (parseNumber); nullopt for a text that does not
// read as a number.
std::optional<double> looseNumber(const Loose& value);

// What a prompt offers for a loose value: empty for nothing, the plain number text
// for a number, the text itself for a text.
std::string looseText(const Loose& value);

} // namespace cheheng
