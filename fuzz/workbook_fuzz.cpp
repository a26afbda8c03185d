// Fuzz target: the record workbook reader. The bytes of a file go in; a parameter
// set and a log come out, or a refusal that says why (recordReadingFault).
//
// Mutating the zip file's bytes alone seldom gets past its checksums, so the custom
// mutator mostly unpacks the package, mutates one part and packs it again: the XML
// inside is fuzzed as well as the container.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "record/xlsx_package.h"
#include "workbook_property.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

// Room for a part that grows: a package packed again is larger than the seeds, which
// other software compressed harder. Given only when the command line gives none.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args(*argv, *argv + *argc);
    const auto given = [](std::string_view flag) {
        for (char* arg : args)
            if (std::string_view(arg).rfind(flag, 0) == 0) return true;
        return false;
    };
    static char maxLen[] = "-max_len=65536", lenControl[] = "-len_control=0";
    if (!given("-max_len=")) args.insert(args.begin() + 1, maxLen);
    if (!given("-len_control=")) args.insert(args.begin() + 1, lenControl);
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size() - 1);
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault =
        cheheng::recordReadingFault(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!fault.empty()) {
        std::fprintf(stderr, "record workbook reader: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    std::minstd_rand random(seed);
    using cheheng::ZipPackage;
    if (random() % 4 != 0) {
        try {
            const ZipPackage package(std::string(reinterpret_cast<const char*>(data), size));
            const auto& parts = package.parts();
            const std::string part = parts.empty() ? std::string() : parts[random() % parts.size()];
            std::string content = part.empty() ? std::string() : package.read(part);
            if (const std::size_t used = content.size()) {
                content.resize(used + 64 + used / 8);
                content.resize(
                    LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(content.data()), used, content.size()));
                const std::string zip = package.rewrite({{part, content}});
                if (zip.size() <= maxSize) {
                    std::memcpy(data, zip.data(), zip.size());
                    return zip.size();
                }
            }
        } catch (const std::exception&) {
            // Not a package (any more): its bytes are mutated as they are.
        }
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}
