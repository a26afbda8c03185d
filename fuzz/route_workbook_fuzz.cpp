// Fuzz target: the route workbook reader. The bytes of a file go in; the reading is
// checked, and a route read is written as the program's own workbook and read back
// (routeWorkbookFault).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "exchange_property.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault =
        cheheng::exchange::routeWorkbookFault(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!fault.empty()) {
        std::fprintf(stderr, "route workbook reader: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
