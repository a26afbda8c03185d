#pragma once
// What the record workbook reader must do with any bytes at all, checked by the
// workbook fuzz target and, on the files it found, by the reliability tests.
#include <string>
#include <string_view>

namespace cheheng {

// Reads `bytes` as a record workbook file and says what is wrong with the result;
// empty when nothing is. A file is either refused, saying why, or read into a record
// whose numbers are all finite, whose texts are UTF-8 and whose log has CR LF line
// breaks; saving that record into the same workbook and reading it back gives the
// same parameters, to the bit, and the same log. An exception other than the
// refusal escapes, as do the sanitizers' findings.
std::string recordReadingFault(std::string_view bytes);

} // namespace cheheng
