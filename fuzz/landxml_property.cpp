/*
 * Judges one reading of arbitrary bytes as LandXML by working inwards: the file's errors and
 * warnings first, then each alignment's, then the route built from its tables. A route that builds
 * goes through the writer and the reader again, and its key points are compared with the
 * originals. Each check returns a text, and the first that is not empty ends the run as the
 * result.
 */
#include "landxml_property.h"

#include <algorithm>
#include <cmath>

#include "exchange/landxml.h"
#include "exchange/text_encoding.h"
#include "route/route.h"

namespace cheheng::exchange {
namespace {

constexpr const char* kFile = "fuzz.xml";

std::string diagnosticsFault(const std::vector<FileDiagnostic>& list) {
    for (const FileDiagnostic& d : list) {
        if (d.file != kFile) return "a diagnostic without its file";
        if (d.text.empty()) return "a diagnostic that says nothing";
        if (!isStrictUtf8(describe(d))) return "a diagnostic that is not UTF-8";
    }
    return "";
}

// The route written and read back: the same key points.
std::string roundTripFault(const route::Route& route) {
    const LandXmlRead again = readLandXmlBytes(landXml(route), kFile);
    if (!again.ok() || again.alignments.size() != 1) return "a written route that does not read back";
    // Refers into `again`, which must stay in scope until the comparison ends.
    const Read<route::RouteTables>& t = again.alignments[0].tables;
    if (!t.ok()) return "a written route refused on reading: " + (t.errors.empty() ? "" : t.errors[0].text);
    const route::Built<route::Route> b = route::Route::build(*t.value);
    if (!b.ok()) return "a written route whose tables do not build: " + b.errors[0].text;
    const auto ka = route.plan().keyPoints(), kb = b.value->plan().keyPoints();
    // Equal counts are settled first, because the loop below indexes both lists with one counter.
    if (ka.size() != kb.size()) return "a written route with other key points";
    double size = 1;
    for (const route::KeyPoint& k : ka)
        size = std::max({size, std::abs(k.point.x), std::abs(k.point.y)});
    // The largest absolute coordinate sets the slack: 500 000 allows 0.5, while anything up to
    // 1000 keeps the floor of 0.001. The same slack serves for distances.
    const double tolerance = std::max(1e-3, size * 1e-6);
    for (std::size_t i = 0; i < ka.size(); ++i) {
        if (ka[i].name != kb[i].name) return "a written route with other key points";
        if (std::hypot(ka[i].point.x - kb[i].point.x, ka[i].point.y - kb[i].point.y) > tolerance ||
            std::abs(ka[i].distance - kb[i].distance) > tolerance)
            return "a written route whose key point " + ka[i].name + " moved";
    }
    return "";
}

} // namespace

std::string landXmlFault(std::string_view bytes) {
    const LandXmlRead r = readLandXmlBytes(bytes, kFile);
    if (!r.errors.empty() && !r.alignments.empty()) return "a file refused that still gives alignments";
    for (const auto* list : {&r.errors, &r.warnings})
        if (std::string f = diagnosticsFault(*list); !f.empty()) return f;
    for (const LandXmlAlignment& a : r.alignments) {
        // Taken must mean no errors and refused at least one, so the two flags have to agree;
        // warnings do not count.
        if (a.tables.ok() != a.tables.errors.empty())
            return "an alignment both taken and refused, or neither";
        for (const auto* list : {&a.tables.errors, &a.tables.warnings})
            if (std::string f = diagnosticsFault(*list); !f.empty()) return f;
        // A refusal is a valid outcome once its diagnostics pass, and it leaves no tables to build
        // from.
        if (!a.tables.ok()) continue;
        const route::Built<route::Route> b = route::Route::build(*a.tables.value);
        if (!b.ok()) return "an alignment taken whose route is refused: " + b.errors[0].text;
        if (std::string f = roundTripFault(*b.value); !f.empty()) return f;
    }
    return "";
}

} // namespace cheheng::exchange
