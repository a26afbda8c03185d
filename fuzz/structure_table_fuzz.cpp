// Fuzz target: the structure table's reader of CSV files and the set-out of what it
// takes (structureTableFault).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "structure_property.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault =
        cheheng::exchange::structureTableFault(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!fault.empty()) {
        std::fprintf(stderr, "structure table: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
