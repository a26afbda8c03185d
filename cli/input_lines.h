#pragma once
// The lines of the tool's standard input, read the same way by every command.
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace cheheng::cli {

// One line of `in`, ended by LF, CR LF or a lone CR (as an old Mac or a controller
// writes), into `line`; false at the end. Of a line longer than
// exchange::inputLimits().lineBytes only the limit is kept and `overlong` is set, so
// that no line is held whole.
bool readLine(std::istream& in, std::string& line, bool& overlong);

// Reads the rows of `in` one by one, handing each that is not blank to `row` with
// its line number (from 1), blanks around it left out; a BOM before the first is
// dropped. A line past the limit is told on `err` and makes `status` 1.
void eachInputLine(std::istream& in, std::ostream& err, int& status,
                   const std::function<void(int number, std::string_view text)>& row);

} // namespace cheheng::cli
