// Emptying the parts of an XML text a reader does not use: what is emptied, what is
// left byte for byte, and texts whose structure the scan cannot trust left whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/xml_prune.h"

namespace cheheng::exchange {
namespace {

// Empties every element named `name` (without prefix) wherever it stands.
std::size_t pruneNamed(std::string& text, std::string_view name) {
    return pruneXml(text, [&](const XmlElementSeen& e) { return xmlLocalName(e.path.back()) == name; });
}

// The emptied form of an element written as `startTag` + `rest`: the start tag's
// '>' turned into "/>", which takes the first byte of `rest`, and the remaining
// bytes of `rest` spaces, so that the length stays.
std::string emptied(const std::string& startTag, const std::string& rest) {
    return startTag.substr(0, startTag.size() - 1) + "/>" + std::string(rest.size() - 1, ' ');
}

TEST(XmlPrune, UnusedElementsAreEmptiedInPlaceAndTheRestStaysByteForByte) {
    struct Case {
        const char* what;
        std::string before, startTag, rest, after; // the text is before + startTag + rest + after
        std::size_t count;
    };
    const Case cases[] = {
        {"content and attributes", "<r><a/>", "<S n=\"1\">", "<F>1 2 3</F>\n<F>4 5 6</F></S>", "<b/></r>", 1},
        {"a CDATA and a comment holding its end tag", "<r>", "<S>",
         "<![CDATA[</S>]]><!-- </S> --><S><S/></S></S>", "<b>x</b></r>", 1},
        {"an attribute value holding > and quotes of the other kind", "<r>", "<S a='x>y\"' b=\"/>\">",
         "<T c=\"<\"/></S >", "</r>", 1},
        {"a prefix", "<lx:r xmlns:lx=\"u\">", "<lx:S>", "<lx:F>1</lx:F></lx:S>", "</lx:r>", 1},
        {"a declaration, a DOCTYPE with an internal subset and a processing instruction before",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY e \"<S>\">]>\n<?pi <S> ?><r>", "<S>", "\n\n</S>",
         "</r>", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.before + c.startTag + c.rest + c.after;
        EXPECT_EQ(pruneNamed(text, "S"), c.count);
        EXPECT_EQ(text, c.before + emptied(c.startTag, c.rest) + c.after);
    }

    // Several in one text, each on its own; an empty-element tag has nothing to empty.
    std::string two = "<r><S>1</S><k/><S/><S>22</S></r>";
    EXPECT_EQ(pruneNamed(two, "S"), 2u);
    EXPECT_EQ(two, "<r>" + emptied("<S>", "1</S>") + "<k/><S/>" + emptied("<S>", "22</S>") + "</r>");
}

TEST(XmlPrune, ATextWhoseStructureTheScanCannotTrustIsLeftWhole) {
    const std::vector<std::string> texts = {
        "<r><S>1</T></r>",            // end tag of another name
        "<r><S>1</S>",                // the root never closed
        "<r><S><!-- 1 </S></r>",      // a comment never closed
        "<r><S a=\"1>2</S></r>",      // a value never closed
        "<r><S><![CDATA[1</S></r>",   // a CDATA never closed
        "<r><S>1</S></r></r>",        // an end tag too many
        "<r><S>1</S></r><S>2</S></q>" // a second root's fault after the first
    };
    for (const std::string& original : texts) {
        SCOPED_TRACE(original);
        std::string text = original;
        EXPECT_EQ(pruneNamed(text, "S"), 0u);
        EXPECT_EQ(text, original);
    }
}

TEST(XmlPrune, OnlyElementsNearTheRootAreOfferedEachWithItsPath) {
    std::string text = "<r><a><b><c><d>1</d></c></b></a></r>";
    std::vector<std::string> seen;
    pruneXml(text, [&](const XmlElementSeen& e) {
        std::string path;
        for (const std::string_view name : e.path)
            path += "/" + std::string(name);
        seen.push_back(path);
        return false;
    });
    // Four levels, the root the first: <d> is not asked about.
    EXPECT_EQ(seen, (std::vector<std::string>{"/r", "/r/a", "/r/a/b", "/r/a/b/c"}));
}

TEST(XmlPrune, RawAttributesAreFoundAsWritten) {
    struct Case {
        const char* tag;
        const char* name;
        bool found;
        const char* value;
    };
    const Case cases[] = {
        {"<Alignment name=\"主线\" length=\"5\">", "name", true, "主线"},
        {"<Alignment length='5' name = 'A&amp;B'>", "name", true, "A&amp;B"},
        {"<Alignment oname=\"x\" name=\"y\"/>", "name", true, "y"},
        {"<Alignment length=\"5\">", "name", false, ""},
        {"<Alignment name=x>", "name", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        std::string_view value;
        EXPECT_EQ(xmlRawAttribute(c.tag, c.name, value), c.found);
        if (c.found) {
            EXPECT_EQ(value, c.value);
        }
    }
}

} // namespace
} // namespace cheheng::exchange
