// Fuzz target: the point-file reader (CASS .dat, spreadsheet CSV, controller text in every order). The bytes
// of a file go in; each reading is checked, and what is read is written again and read back (pointFileFault).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "exchange_property.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault =
        cheheng::exchange::pointFileFault(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!fault.empty()) {
        std::fprintf(stderr, "point-file reader: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
