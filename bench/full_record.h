#pragma once
// The record that a surveyor's program holds after months of use: every parameter
// set, a log of result lines as the commands write them, as long as the record's
// cell keeps.
#include <cstddef>
#include <filesystem>
#include <string>

#include "core/params.h"
#include "record/cell_text.h"

namespace cheheng::bench {

// Every parameter holds a value: numbers with all their digits, the loose ones a
// number or a text.
ParameterSet fullRecordParams();

// Result lines ("\r\n" + label + value) of the line-element inverse, repeated and
// numbered, up to `units` UTF-16 code units exactly (the last line padded with
// digits), `units` counted as the record's cell counts characters.
std::string resultLog(std::size_t units);

// The same, up to `bytes` bytes of UTF-8.
std::string resultLogOfBytes(std::size_t bytes);

// Writes "date.xlsx" with the full record and a log of kCellCharacterLimit
// characters into `dir` (created), as the program saves it. Throws on failure.
void writeFullRecord(const std::filesystem::path& dir);

} // namespace cheheng::bench
