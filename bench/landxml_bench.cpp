// LandXML import against parsing the same file: a generated alignment of 10⁴ and of
// 10⁵ elements (bench/winding_route.h, written by the program's own LandXML writer)
// read into the route's tables, as `cheheng-route` and the route window read one,
// against pugixml loading the file and walking every element and attribute of it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include <pugixml.hpp>
#include <unistd.h>

#include "bench/ratio_report.h"
#include "bench/winding_route.h"
#include "exchange/landxml.h"
#include "exchange/route_files.h"
#include "route/route.h"

namespace cheheng::route {
namespace {

// The process id in the name keeps two runs at the same time off each other's files. Within one
// run the same count gives the same path, which is how main finds the files again to remove them.
std::filesystem::path pathOf(std::size_t elements) {
    return std::filesystem::temp_directory_path() /
           ("cheheng-landxml-" + std::to_string(::getpid()) + "-" + std::to_string(elements) + ".xml");
}

// Writes the file at the first call for a size and hands back the existing one after that. The
// library may enter a benchmark function several times while it settles the iteration count, and
// the import and the walk of one size must read the same bytes.
std::filesystem::path generated(std::size_t elements) {
    const std::filesystem::path file = pathOf(elements);
    if (!std::filesystem::exists(file)) {
        RouteTables t;
        t.plan = bench::windingElements(elements);
        Built<Route> built = Route::build(t);
        if (!built.ok()) throw std::runtime_error(built.errors.front().text);
        exchange::writeLandXml(file, *built.value);
    }
    return file;
}

void import(benchmark::State& state, std::size_t elements) {
    // Fetched before the loop, so that building the route and writing the file stay out of the
    // measured time.
    const std::filesystem::path file = generated(elements);
    for (auto _ : state) {
        exchange::RouteRead read = exchange::readRouteLandXml(file, "");
        if (!read.ok()) throw std::runtime_error("the generated LandXML file was refused");
        benchmark::DoNotOptimize(read);
    }
}

void parse(benchmark::State& state, std::size_t elements) {
    const std::filesystem::path file = generated(elements);
    for (auto _ : state) {
        // A new document each round, so that the load, the walk and the freeing of the tree are
        // all timed, as the import's result is also made and destroyed inside its loop.
        pugi::xml_document doc;
        if (!doc.load_file(file.c_str())) throw std::runtime_error("pugixml refused the generated file");
        std::size_t seen = 0;
        struct Walker : pugi::xml_tree_walker {
            std::size_t* seen;
            bool for_each(pugi::xml_node& node) override {
                // Looking at the first character makes the walk touch each value. pugixml gives an
                // empty string, not null, where there is no value, so the index is valid: <a x="1"
                // y="">t</a> adds 1 for x, 0 for y, 0 for the element and 1 for its text.
                for (const pugi::xml_attribute a : node.attributes())
                    *seen += a.value()[0] != 0;
                *seen += node.value()[0] != 0;
                // Returning false would end the traversal at this node.
                return true;
            }
        } walker;
        // A local struct cannot capture the function's variables, so it counts through this
        // pointer, which must be set before traverse.
        walker.seen = &seen;
        doc.traverse(walker);
        benchmark::DoNotOptimize(seen);
    }
}

void BM_LandXmlImport10k(benchmark::State& state) {
    import(state, 10000);
}
void BM_LandXmlImport100k(benchmark::State& state) {
    import(state, 100000);
}
void BM_PugixmlWalk10k(benchmark::State& state) {
    parse(state, 10000);
}
void BM_PugixmlWalk100k(benchmark::State& state) {
    parse(state, 100000);
}

// The ratios in main refer to these functions by name as strings, so a renamed function needs its
// string changed too.
BENCHMARK(BM_LandXmlImport10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LandXmlImport100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlWalk10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlWalk100k)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace cheheng::route

int main(int argc, char** argv) {
    using cheheng::bench::Goal;
    const int status =
        cheheng::bench::runWithRatios(argc, argv,
                                      {
                                          {"LandXML import, 10^4 elements / pugixml load and walk",
                                           "BM_LandXmlImport10k", "BM_PugixmlWalk10k", Goal::AtMost, 3},
                                          {"LandXML import, 10^5 elements / pugixml load and walk",
                                           "BM_LandXmlImport100k", "BM_PugixmlWalk100k", Goal::AtMost, 3},
                                      });
    // These counts must match those the benchmarks pass, or a file stays behind in the temporary
    // directory. With a filter on the command line a size may never have been generated; the
    // error_code overload keeps a failed removal from throwing and losing the status.
    for (const std::size_t n : {10000, 100000}) {
        std::error_code ignored;
        std::filesystem::remove(cheheng::route::pathOf(n), ignored);
    }
    return status;
}
