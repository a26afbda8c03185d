// Fuzz target: the LandXML reader. The bytes of a file go in; the reading is
// checked, and each route read is written again and read back (landXmlFault).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "landxml_property.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault =
        cheheng::exchange::landXmlFault(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!fault.empty()) {
        std::fprintf(stderr, "LandXML reader: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
