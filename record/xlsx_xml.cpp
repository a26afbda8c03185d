/*
 * Turns the XML parts of a workbook package into sheets, cell positions and cell values.
 * WorkbookParts::read comes first: it follows relationships from the package root to the workbook
 * and on to its worksheets. cellValue then reads one cell at a time, taking shared texts from
 * SharedStrings and percentage flags from PercentFormats, which both find their part through the
 * relationships already parsed and read it on first need. Nodes are handles into the pugixml
 * document they came from, so that document must outlive the sheets, string items and
 * relationships taken from it.
 */
#include "xlsx_xml.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "cell_text.h"

namespace cheheng::xlsx {

// ---- XML ------------------------------------------------------------------------

void parsePart(pugi::xml_document& doc, const std::string& bytes, std::string_view part) {
    // load_buffer parses a copy of the bytes, so callers may pass a temporary, as
    // WorkbookParts::read does with package.read().
    const pugi::xml_parse_result result = doc.load_buffer(bytes.data(), bytes.size(), kParseOptions);
    if (!result)
        throw UnreadableWorkbook(std::string(part) + " 的XML有误（" + result.description() + "，位置 " +
                                 std::to_string(result.offset) + "）");
}

// The view points into the name held by the document and lasts no longer than the node does.
std::string_view localName(const pugi::xml_node& node) {
    const std::string_view name = node.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string prefixOf(const pugi::xml_node& node) {
    const std::string_view name = node.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon + 1));
}

// The type is tested as well as the name because a processing instruction has a name too. A null
// node fails the test.
bool isElement(const pugi::xml_node& node, std::string_view local) {
    return node.type() == pugi::node_element && localName(node) == local;
}

// A null parent has no children and gives a null node, so calls can be nested without a check
// between them, as for bookViews and workbookView.
pugi::xml_node childElement(const pugi::xml_node& parent, std::string_view local) {
    for (pugi::xml_node child : parent.children())
        if (isElement(child, local)) return child;
    return {};
}

pugi::xml_node rootElement(const pugi::xml_document& doc, std::string_view local, std::string_view part) {
    const pugi::xml_node root = doc.document_element();
    if (!isElement(root, local)) throw UnreadableWorkbook(std::string(part) + " 不是应有的内容");
    return root;
}

// The parser keeps comments, so a text interrupted by one arrives as two nodes; joining them gives
// "ab" for "a", a comment, "b". Text inside child elements is not collected.
std::string textOf(const pugi::xml_node& element) {
    std::string text;
    for (pugi::xml_node child : element.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    return text;
}

bool endsWith(std::string_view text, std::string_view tail) {
    // The length is compared first: with a tail longer than the text the subtraction would wrap
    // around and substr would throw.
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// ---- Relationships ------------------------------------------------------------------

std::string relationshipsPartOf(std::string_view part) {
    // The slash stays with the folder, so a part at the root, "book.xml", gives
    // "_rels/book.xml.rels" with no leading slash.
    const auto slash = part.rfind('/');
    const std::string_view dir =
        slash == std::string_view::npos ? std::string_view() : part.substr(0, slash + 1);
    const std::string_view file = slash == std::string_view::npos ? part : part.substr(slash + 1);
    return std::string(dir) + "_rels/" + std::string(file) + ".rels";
}

std::string resolveTarget(std::string_view source, std::string_view target) {
    std::string path;
    if (!target.empty() && target.front() == '/') {
        path = target.substr(1);
    } else {
        const auto slash = source.rfind('/');
        path =
            std::string(slash == std::string_view::npos ? std::string_view() : source.substr(0, slash + 1)) +
            std::string(target);
    }
    // The path is rebuilt segment by segment, so that it can match a part name. Source
    // "xl/workbook.xml" with target "../a/./b.xml" gives "xl/../a/./b.xml": "xl" is pushed, then
    // popped by "..", "." is skipped, and "a/b.xml" remains. A ".." at the root is dropped.
    std::vector<std::string> segments;
    std::size_t from = 0;
    // At the last segment the search finds no slash, min() puts its end at the path's end, and
    // `from` then passes the size, which ends the loop.
    while (from <= path.size()) {
        const auto slash = std::min(path.find('/', from), path.size());
        const std::string segment = path.substr(from, slash - from);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        from = slash + 1;
    }
    std::string resolved;
    for (const std::string& segment : segments)
        resolved += (resolved.empty() ? "" : "/") + segment;
    return resolved;
}

std::optional<Relationship> findRelationship(const pugi::xml_document& rels, std::string_view source,
                                             std::string_view kind, std::string_view id) {
    for (pugi::xml_node rel : rels.document_element().children()) {
        if (!isElement(rel, "Relationship")) continue;
        // An external target lies outside the package, so it cannot be resolved to a part name.
        if (std::string_view(rel.attribute("TargetMode").value()) == "External") continue;
        // A given id decides alone and `kind` is ignored. Otherwise the "/" before the kind makes
        // it match the whole last segment of the type, not just its ending.
        if (!id.empty() ? rel.attribute("Id").value() != id
                        : !endsWith(rel.attribute("Type").value(), "/" + std::string(kind)))
            continue;
        return Relationship{rel, resolveTarget(source, rel.attribute("Target").value())};
    }
    return std::nullopt;
}

// ---- The workbook and its sheets -----------------------------------------------------

void WorkbookParts::read(const ZipPackage& package) {
    // Each step needs the one before: the package relationships name the workbook part, whose name
    // gives its relationships part, whose entries lead to the worksheets. Call this once per
    // object, since the sheet lists are only appended to.
    parsePart(contentTypes, package.read("[Content_Types].xml"), "[Content_Types].xml");
    rootElement(contentTypes, "Types", "[Content_Types].xml");
    pugi::xml_document packageRels;
    parsePart(packageRels, package.read("_rels/.rels"), "_rels/.rels");
    const auto office = findRelationship(packageRels, "", "officeDocument");
    if (!office) throw UnreadableWorkbook("不是Excel工作簿（没有主文档）");
    workbookPart = office->target;
    parsePart(workbook, package.read(workbookPart), workbookPart);
    const pugi::xml_node wb = rootElement(workbook, "workbook", workbookPart);
    workbookRelsPart = relationshipsPartOf(workbookPart);
    parsePart(workbookRels, package.read(workbookRelsPart), workbookRelsPart);

    for (pugi::xml_node s : childElement(wb, "sheets").children())
        if (isElement(s, "sheet")) sheets.push_back(s);
    if (const pugi::xml_node view = childElement(childElement(wb, "bookViews"), "workbookView")) {
        const unsigned tab = view.attribute("activeTab").as_uint(0);
        // The tab counts chart and dialog sheets too, as `sheets` does. One past the end leaves
        // the default 0.
        if (tab < sheets.size()) activeTab = tab;
    }
    // The worksheet a sheet entry points to, or nothing for a chart or dialog sheet.
    const auto worksheetOf = [&](const pugi::xml_node& s) -> std::string {
        for (pugi::xml_attribute a : s.attributes()) {
            // The prefix of the relationship id is the file's choice, so only the ending is
            // compared. The colon keeps the plain attribute "sheetId" from being taken for it.
            if (!endsWith(a.name(), ":id")) continue;
            const auto rel = findRelationship(workbookRels, workbookPart, "", a.value());
            if (rel && endsWith(rel->node.attribute("Type").value(), "/worksheet")) return rel->target;
        }
        return {};
    };
    // One entry is pushed for each sheet, even an empty one, so that sheetParts and sheets share
    // their indices.
    for (const pugi::xml_node& s : sheets)
        sheetParts.push_back(worksheetOf(s));
}

// ---- Cells --------------------------------------------------------------------------

std::optional<CellPosition> parseCellRef(std::string_view ref) {
    CellPosition at;
    std::size_t i = 0;
    if (i < ref.size() && ref[i] == '$') ++i;
    const std::size_t lettersFrom = i;
    // Letters are digits of base 26 running from 1 to 26: "AB" is 1, then 1 * 26 + 2 = 28. At most
    // three are taken; a fourth is left for the row number, which then fails to parse. The sheet's
    // limits are not checked here: "XFE1" gives column 16385.
    for (; i < ref.size() && i - lettersFrom < 3; ++i) {
        const char upper = ref[i] >= 'a' && ref[i] <= 'z' ? static_cast<char>(ref[i] - 'a' + 'A') : ref[i];
        if (upper < 'A' || upper > 'Z') break;
        at.column = at.column * 26 + (upper - 'A' + 1);
    }
    if (i == lettersFrom) return std::nullopt;
    if (i < ref.size() && ref[i] == '$') ++i;
    const auto [end, ec] = std::from_chars(ref.data() + i, ref.data() + ref.size(), at.row);
    // The digits must reach the end of the text, so "B7:C9" is refused, as are row 0, a negative
    // row and one too large for an int.
    if (ec != std::errc() || end != ref.data() + ref.size() || at.row < 1) return std::nullopt;
    return at;
}

std::string columnLetters(int column) {
    std::string letters;
    // There is no digit zero, hence the c - 1. For 28, 27 % 26 = 1 gives "B" and 27 / 26 = 1
    // leaves "A" to put in front: "AB". For 26 the result is "Z" and the loop ends. A column below
    // 1 gives "".
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters;
}

std::string cellRef(int column, int row) {
    return columnLetters(column) + std::to_string(row);
}

// Exactly the four characters XML counts as white space, whatever the locale; a no-break space is
// not one.
bool isXmlBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

std::optional<double> cellNumber(std::string_view text) {
    while (!text.empty() && isXmlBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isXmlBlank(text.back()))
        text.remove_suffix(1);
    // from_chars accepts neither leading blanks nor a plus sign, so both are removed beforehand.
    // Unlike strtod it does not depend on the locale's decimal point.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Comparing `end` refuses "0x10", where parsing stops after the 0. The finite test refuses
    // "inf" and "nan", which from_chars itself accepts.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string numberText(double value) {
    // The shortest form of a double takes at most 24 characters, so the buffer suffices and the
    // error code need not be looked at.
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    std::string text(buf, end);
    for (char& ch : text)
        if (ch == 'e') ch = 'E';
    return text;
}

// Each run is decoded before it is joined to the others, so an escape is recognised only within
// one run: pieces of "_x0041_" split over two runs stay plain text.
std::string stringItemText(const pugi::xml_node& item) {
    std::string text;
    for (pugi::xml_node child : item.children()) {
        if (isElement(child, "t")) {
            text += decodeCellText(textOf(child));
        } else if (isElement(child, "r")) {
            if (const pugi::xml_node t = childElement(child, "t")) text += decodeCellText(textOf(t));
        }
    }
    return text;
}

std::string SharedStrings::at(std::size_t index, std::string_view sheetPart) {
    if (!read_) {
        // Set before reading, so that the part is parsed at most once, even when parsing throws.
        read_ = true;
        const auto rel = findRelationship(parts_.workbookRels, parts_.workbookPart, "sharedStrings");
        if (!rel || !package_.contains(rel->target))
            throw UnreadableWorkbook("工作簿缺少共享字符串部分（sharedStrings）");
        parsePart(doc_, package_.read(rel->target), rel->target);
        // Only <si> elements are kept, since a cell's index counts those. The texts are decoded
        // anew at each request.
        for (pugi::xml_node si : rootElement(doc_, "sst", rel->target).children())
            if (isElement(si, "si")) items_.push_back(si);
    }
    if (index >= items_.size())
        throw UnreadableWorkbook(std::string(sheetPart) + " 引用了不存在的共享字符串 " +
                                 std::to_string(index));
    return stringItemText(items_[index]);
}

void SharedStrings::release() {
    // The items go first because they point into the document. read_ stays true, so a later at()
    // throws for its index instead of loading the part again: release only after the last lookup.
    items_.clear();
    doc_.reset();
}

namespace {

// Whether a number format's code shows a percentage: a "%" that is no literal (in
// quotes, after a backslash) nor part of a bracketed colour or condition.
bool percentCode(std::string_view code) {
    bool quoted = false, bracketed = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char ch = code[i];
        // Inside quotes only the closing quote counts, not a backslash or bracket. So "[Red]0%" is
        // a percentage, while 0"%" and 0\% are not.
        if (quoted) {
            quoted = ch != '"';
        } else if (bracketed) {
            bracketed = ch != ']';
        } else if (ch == '"') {
            quoted = true;
        } else if (ch == '[') {
            bracketed = true;
        } else if (ch == '\\' || ch == '_' || ch == '*') {
            ++i; // the next character is a literal, a space's width or a fill
        } else if (ch == '%') {
            return true;
        }
    }
    return false;
}

} // namespace

bool PercentFormats::percent(std::size_t index) {
    if (!read_) {
        read_ = true;
        const auto rel = findRelationship(parts_.workbookRels, parts_.workbookPart, "styles");
        if (!rel || !package_.contains(rel->target)) return false;
        pugi::xml_document doc;
        parsePart(doc, package_.read(rel->target), rel->target);
        const pugi::xml_node sheet = rootElement(doc, "styleSheet", rel->target);
        // Only the flags outlive this call; the styles document is dropped at its end.
        std::vector<std::pair<unsigned, bool>> codes; // custom formats: id, percent
        for (pugi::xml_node f : childElement(sheet, "numFmts").children())
            if (isElement(f, "numFmt"))
                codes.emplace_back(f.attribute("numFmtId").as_uint(),
                                   percentCode(f.attribute("formatCode").value()));
        for (pugi::xml_node xf : childElement(sheet, "cellXfs").children()) {
            if (!isElement(xf, "xf")) continue;
            const unsigned id = xf.attribute("numFmtId").as_uint();
            // Ids 9 and 10 are the built-in formats 0% and 0.00%, which need no entry in numFmts.
            // An entry that does use the id takes precedence.
            bool percent = id == 9 || id == 10;
            for (const auto& [custom, isPercent] : codes)
                if (custom == id) percent = isPercent;
            // Pushed for each <xf>, percentage or not, because a cell's style number is a position
            // in this list.
            percent_.push_back(percent);
        }
    }
    // A style number past the list, or a workbook without a styles part, counts as no percentage.
    return index < percent_.size() && percent_[index];
}

XlsxCell cellValue(const pugi::xml_node& cell, SharedStrings& strings, std::string_view sheetPart, int row,
                   int column, PercentFormats* formats) {
    XlsxCell out;
    const pugi::xml_node f = childElement(cell, "f");
    out.formula = static_cast<bool>(f);
    // Fills the shared `out` and returns a copy, so the formula flag set above is kept in each
    // result.
    const auto make = [&](XlsxCell::Kind kind, double number, std::string text) {
        out.kind = kind;
        out.number = number;
        out.text = std::move(text);
        return out;
    };
    // Empty: a formula without a stored result keeps its text.
    const auto empty = [&] { return make(XlsxCell::Kind::Empty, 0, f ? textOf(f) : std::string()); };
    const std::string_view type = cell.attribute("t").value();
    // Handled before <v> is looked for, because an inline string holds its text in <is>.
    if (type == "inlineStr") {
        const pugi::xml_node is = childElement(cell, "is");
        return is ? make(XlsxCell::Kind::Text, 0, stringItemText(is)) : empty();
    }
    const pugi::xml_node v = childElement(cell, "v");
    if (!v) return empty();
    std::string value = textOf(v);
    if (type == "s") {
        std::size_t index = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), index);
        // The index must be digits throughout: an empty value, "3a" or " 3" throws here, an index
        // past the list in strings.at().
        if (ec != std::errc() || end != value.data() + value.size())
            throw UnreadableWorkbook(std::string(sheetPart) + " 的单元格 " + cellRef(column, row) + " 有误");
        return make(XlsxCell::Kind::Text, 0, strings.at(index, sheetPart));
    }
    if (type == "str" || type == "d") return make(XlsxCell::Kind::Text, 0, decodeCellText(value));
    if (type == "b") return make(XlsxCell::Kind::Boolean, value == "1" || value == "true" ? 1.0 : 0.0, {});
    if (type == "e") return make(XlsxCell::Kind::Error, 0, std::move(value));
    if (type == "n" || type.empty()) {
        if (const auto number = cellNumber(value)) {
            make(XlsxCell::Kind::Number, *number, {});
            const pugi::xml_attribute style = cell.attribute("s");
            // Set after make(), whose returned copy is ignored here. "0.02" in a cell with a
            // percentage style gives the number 0.02 with percent true; without `formats` or a
            // style attribute it stays false.
            out.percent = formats && style && formats->percent(style.as_uint());
            return out;
        }
        // A number cell whose value is no finite number ("NaN", "0x10", "1e309"):
        // kept as what it holds, so that a reader can say it is not a number
        // rather than missing.
        if (value.find_first_not_of(" \t\r\n") != std::string::npos)
            return make(XlsxCell::Kind::Error, 0, std::move(value));
    }
    return empty(); // what no spreadsheet application writes
}

} // namespace cheheng::xlsx
