// Fuzz target: the route table readers (JD, elements, profile, sections, equations) of CSV files. The bytes
// of a file go in; each reading is checked, and what is read is written again and read back (routeCsvFault).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "exchange_property.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault =
        cheheng::exchange::routeCsvFault(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!fault.empty()) {
        std::fprintf(stderr, "route table reader: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
