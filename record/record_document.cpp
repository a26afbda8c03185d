#include "record_document.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "cell_text.h"
#include "core/number_text.h"

namespace cheheng {
namespace {

// ---- XML ------------------------------------------------------------------------

// Parts are read keeping everything that is written back: the declaration,
// comments, processing instructions, and text that is only blanks (a cell may hold
// " "). No DTD is ever expanded.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments |
                                   pugi::parse_pi | pugi::parse_doctype | pugi::parse_ws_pcdata;

void parsePart(pugi::xml_document& doc, const std::string& bytes, std::string_view part) {
    const pugi::xml_parse_result result = doc.load_buffer(bytes.data(), bytes.size(), kParseOptions);
    if (!result)
        throw UnreadableWorkbook(std::string(part) + " 的XML有误（" + result.description() + "，位置 " +
                                 std::to_string(result.offset) + "）");
}

// pugixml writes a CR in text as it is, and an XML reader would take it for a line
// end and turn it into LF; a character reference keeps it CR.
class CrKeepingWriter : public pugi::xml_writer {
  public:
    std::string out;
    void write(const void* data, std::size_t size) override {
        const std::string_view chunk(static_cast<const char*>(data), size);
        std::size_t from = 0;
        for (std::size_t cr = chunk.find('\r'); cr != std::string_view::npos; cr = chunk.find('\r', from)) {
            out.append(chunk.substr(from, cr - from));
            out += "&#13;";
            from = cr + 1;
        }
        out.append(chunk.substr(from));
    }
};

std::string serialize(pugi::xml_document& doc) {
    // The text is written as UTF-8 whatever the part was read in.
    for (pugi::xml_node node : doc.children())
        if (node.type() == pugi::node_declaration && node.attribute("encoding"))
            node.attribute("encoding").set_value("UTF-8");
    CrKeepingWriter writer;
    doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return std::move(writer.out);
}

// Element names are matched by their local part: some writers put the main
// namespace under a prefix ("x:row").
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

bool isElement(const pugi::xml_node& node, std::string_view local) {
    return node.type() == pugi::node_element && localName(node) == local;
}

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

// Takes `node` out of its document with everything inside it. pugixml frees a
// subtree recursively, and a hostile file nesting elements a million deep would
// exhaust the stack: the subtree is taken apart from its leaves up.
void removeNode(pugi::xml_node node) {
    for (pugi::xml_node at = node; at != node || at.last_child();) {
        if (const pugi::xml_node child = at.last_child()) {
            at = child;
        } else {
            pugi::xml_node parent = at.parent();
            parent.remove_child(at);
            at = parent;
        }
    }
    node.parent().remove_child(node);
}

// All the character data directly inside an element.
std::string textOf(const pugi::xml_node& element) {
    std::string text;
    for (pugi::xml_node child : element.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    return text;
}

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// ---- Package relationships --------------------------------------------------------

std::string relationshipsPartOf(std::string_view part) {
    const auto slash = part.rfind('/');
    const std::string_view dir =
        slash == std::string_view::npos ? std::string_view() : part.substr(0, slash + 1);
    const std::string_view file = slash == std::string_view::npos ? part : part.substr(slash + 1);
    return std::string(dir) + "_rels/" + std::string(file) + ".rels";
}

// The part a relationship of `source` points to: a target relative to the source's
// folder or, with a leading "/", to the package root.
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
    std::vector<std::string> segments;
    std::size_t from = 0;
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

struct Relationship {
    pugi::xml_node node;
    std::string target; // resolved part name
};

// The first internal relationship whose type ends in "/" + `kind` (both the
// transitional and the strict namespaces end so), or the one with `id` when given.
std::optional<Relationship> findRelationship(const pugi::xml_document& rels, std::string_view source,
                                             std::string_view kind, std::string_view id = {}) {
    for (pugi::xml_node rel : rels.document_element().children()) {
        if (!isElement(rel, "Relationship")) continue;
        if (std::string_view(rel.attribute("TargetMode").value()) == "External") continue;
        if (!id.empty() ? rel.attribute("Id").value() != id
                        : !endsWith(rel.attribute("Type").value(), "/" + std::string(kind)))
            continue;
        return Relationship{rel, resolveTarget(source, rel.attribute("Target").value())};
    }
    return std::nullopt;
}

// ---- Cell references ------------------------------------------------------------

struct CellPosition {
    int column = 0;
    int row = 0;
};

// "B7" as column 2, row 7 (letters in either case, "$" allowed); nullopt otherwise.
std::optional<CellPosition> parseCellRef(std::string_view ref) {
    CellPosition at;
    std::size_t i = 0;
    if (i < ref.size() && ref[i] == '$') ++i;
    const std::size_t lettersFrom = i;
    for (; i < ref.size() && i - lettersFrom < 3; ++i) {
        const char upper = ref[i] >= 'a' && ref[i] <= 'z' ? static_cast<char>(ref[i] - 'a' + 'A') : ref[i];
        if (upper < 'A' || upper > 'Z') break;
        at.column = at.column * 26 + (upper - 'A' + 1);
    }
    if (i == lettersFrom) return std::nullopt;
    if (i < ref.size() && ref[i] == '$') ++i;
    const auto [end, ec] = std::from_chars(ref.data() + i, ref.data() + ref.size(), at.row);
    if (ec != std::errc() || end != ref.data() + ref.size() || at.row < 1) return std::nullopt;
    return at;
}

std::string cellRef(int column, int row) {
    std::string letters;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters + std::to_string(row);
}

// ---- Cell values ----------------------------------------------------------------

bool isXmlBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

// The value of a number cell's text (xsd:double, blanks around it allowed).
std::optional<double> cellNumber(std::string_view text) {
    while (!text.empty() && isXmlBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isXmlBlank(text.back()))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The text that reads back as exactly the same double.
std::string numberText(double value) {
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    std::string text(buf, end);
    for (char& ch : text)
        if (ch == 'e') ch = 'E';
    return text;
}

// The text of a string item (<si>) or an inline string (<is>): its own <t>, or the
// <t> of each rich-text run in turn; phonetic runs (<rPh>) are not part of it.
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

// The same value to the bit: a number never equals a text, nor -0 the number 0.
bool sameValue(const Loose& a, const Loose& b) {
    if (a.index() != b.index()) return false;
    if (const double* number = std::get_if<double>(&a)) {
        const double other = std::get<double>(b);
        return std::memcmp(number, &other, sizeof other) == 0;
    }
    return a == b;
}

double looseAsNumber(const Loose& value) {
    if (const double* number = std::get_if<double>(&value)) return *number;
    if (const std::string* text = std::get_if<std::string>(&value)) return parseNumber(*text).value_or(0.0);
    return 0.0;
}

// ---- A new workbook ---------------------------------------------------------------

constexpr std::string_view kNewContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet2.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet3.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(<Override PartName="/xl/styles.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
    R"(</Types>)";

constexpr std::string_view kNewPackageRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
    R"(Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";

constexpr std::string_view kNewWorkbook =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<bookViews><workbookView activeTab="0"/></bookViews>)"
    R"(<sheets>)"
    R"(<sheet name="Sheet1" sheetId="1" r:id="rId1"/>)"
    R"(<sheet name="Sheet2" sheetId="2" r:id="rId2"/>)"
    R"(<sheet name="记录" sheetId="3" r:id="rId3"/>)"
    R"(</sheets>)"
    R"(<calcPr calcId="191029"/>)"
    R"(</workbook>)";

constexpr std::string_view kNewWorkbookRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" )"
    R"(Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" )"
    R"(Target="worksheets/sheet2.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" )"
    R"(Target="worksheets/sheet3.xml"/>)"
    R"(<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" )"
    R"(Target="styles.xml"/>)"
    R"(</Relationships>)";

// The sheets are alike: the workbook view makes the first the active one.
constexpr std::string_view kNewSheet =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<dimension ref="A1"/>)"
    R"(<sheetViews><sheetView workbookViewId="0"/></sheetViews>)"
    R"(<sheetFormatPr defaultRowHeight="13.5"/>)"
    R"(<sheetData/>)"
    R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)"
    R"(</worksheet>)";

// One font (宋体 11 pt, the GB2312 character set), the two fills every workbook
// has, one border, the Normal style.
constexpr std::string_view kNewStyles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="1"><font><sz val="11"/><name val="宋体"/><family val="3"/><charset val="134"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill>)"
    R"(<fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
    R"(</styleSheet>)";

} // namespace

// ---- The document -----------------------------------------------------------------

struct RecordDocument::Impl {
    explicit Impl(ZipPackage p) : package(std::move(p)) {}

    ZipPackage package;
    std::string workbookPart, workbookRelsPart, sheetPart;
    pugi::xml_document workbook, workbookRels, sheet, contentTypes;
    bool workbookChanged = false, relsChanged = false, contentTypesChanged = false;
    std::set<std::string> removedParts;

    pugi::xml_node worksheet, sheetData;
    std::string prefix;                 // of the sheet's element names: "" or e.g. "x:"
    std::map<int, pugi::xml_node> rows; // by row number

    // Only while reading.
    pugi::xml_document sharedStrings;
    std::vector<pugi::xml_node> sharedItems;
    bool sharedStringsRead = false;

    ParameterSet params;
    std::string log;
    std::string sheetName;
    std::set<int> formulaRows;     // record rows (and kLogRow) whose cell holds a formula
    std::vector<int> noResultRows; // of those, the ones without a stored result
    std::map<std::string, std::string> otherSheetsChanged; // parts, by name: selection taken off

    void findDataSheet(std::string_view preferred);
    void makeActive(std::size_t index, const std::vector<std::string>& sheetParts);
    void noteFormula(int row);
    void indexRows();
    pugi::xml_node findCell(int row, int column) const;
    Loose cellValue(int row, int column);
    Loose recordValue(int row);
    std::string sharedString(std::size_t index);
    void readRecord();

    void setCell(int row, int column, const Loose& value);
    pugi::xml_node rowForWriting(int row);
    pugi::xml_node cellForWriting(pugi::xml_node rowNode, int row, int column);
    void fixCellRefs(pugi::xml_node rowNode, int row);
    void clearCell(pugi::xml_node cell);
    void dropFormulas();
    void widenDimension(int row, int column);
    void markForRecalculation();

    std::set<std::string> orphanedSharedFormulas;
    bool formulaDropped = false;
};

void RecordDocument::Impl::findDataSheet(std::string_view preferred) {
    // Read now, though a save needs it only to take out a part: a package without it
    // opens in no spreadsheet application.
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

    std::vector<pugi::xml_node> sheets;
    for (pugi::xml_node s : childElement(wb, "sheets").children())
        if (isElement(s, "sheet")) sheets.push_back(s);
    std::size_t active = 0;
    if (const pugi::xml_node view = childElement(childElement(wb, "bookViews"), "workbookView")) {
        const unsigned tab = view.attribute("activeTab").as_uint(0);
        if (tab < sheets.size()) active = tab;
    }
    // The worksheet a sheet entry points to, or nothing for a chart or dialog sheet.
    const auto worksheetOf = [&](const pugi::xml_node& s) -> std::optional<std::string> {
        for (pugi::xml_attribute a : s.attributes()) {
            if (!endsWith(a.name(), ":id")) continue;
            const auto rel = findRelationship(workbookRels, workbookPart, "", a.value());
            if (rel && endsWith(rel->node.attribute("Type").value(), "/worksheet")) return rel->target;
        }
        return std::nullopt;
    };
    std::vector<std::string> sheetParts; // "" for a sheet that is no worksheet
    for (const pugi::xml_node& s : sheets)
        sheetParts.push_back(worksheetOf(s).value_or(""));
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; !preferred.empty() && i < sheets.size() && !chosen; ++i)
        if (sheets[i].attribute("name").value() == preferred && !sheetParts[i].empty()) chosen = i;
    if (chosen && *chosen != active) makeActive(*chosen, sheetParts);
    if (!chosen && active < sheets.size() && !sheetParts[active].empty()) chosen = active;
    for (std::size_t i = 0; !chosen && i < sheets.size(); ++i)
        if (!sheetParts[i].empty()) chosen = i;
    if (!chosen) throw UnreadableWorkbook("工作簿中没有工作表");
    sheetPart = sheetParts[*chosen];
    sheetName = sheets[*chosen].attribute("name").value();
    parsePart(sheet, package.read(sheetPart), sheetPart);
    worksheet = rootElement(sheet, "worksheet", sheetPart);
    sheetData = childElement(worksheet, "sheetData");
    if (!sheetData) throw UnreadableWorkbook(sheetPart + " 中没有单元格数据部分");
    prefix = prefixOf(sheetData);
    if (!otherSheetsChanged.empty() || workbookChanged) {
        // The data sheet opens first, selected; the sheet views of the others lost
        // their selection in makeActive.
        for (pugi::xml_node view : childElement(worksheet, "sheetViews").children()) {
            if (!isElement(view, "sheetView")) continue;
            pugi::xml_attribute selected = view.attribute("tabSelected");
            (selected ? selected : view.append_attribute("tabSelected")).set_value("1");
            break;
        }
    }
}

// Makes the sheet at `index` the one that opens first, and the only one selected: a
// spreadsheet application would otherwise open with the sheets grouped, and an edit
// would go into each of them.
void RecordDocument::Impl::makeActive(std::size_t index, const std::vector<std::string>& sheetParts) {
    pugi::xml_node wb = workbook.document_element();
    pugi::xml_node views = childElement(wb, "bookViews");
    if (!views) {
        pugi::xml_node sheetsNode = childElement(wb, "sheets");
        views = wb.insert_child_before((prefixOf(wb) + "bookViews").c_str(), sheetsNode);
    }
    pugi::xml_node view = childElement(views, "workbookView");
    if (!view) view = views.append_child((prefixOf(wb) + "workbookView").c_str());
    pugi::xml_attribute tab = view.attribute("activeTab");
    (tab ? tab : view.append_attribute("activeTab")).set_value(static_cast<unsigned>(index));
    workbookChanged = true;
    // The selection lies in a sheet view near the start of each sheet's part: it is
    // taken off there in the text, so that the rest of a large sheet stays as stored.
    // A part that cannot be read keeps its selection.
    for (std::size_t i = 0; i < sheetParts.size(); ++i) {
        if (i == index || sheetParts[i].empty() || !package.contains(sheetParts[i])) continue;
        std::string text;
        try {
            text = package.read(sheetParts[i]);
        } catch (const UnreadableWorkbook&) {
            continue;
        }
        const std::size_t data = text.find("sheetData");
        const std::size_t at = text.find("sheetView ");
        if (at == std::string::npos || at > data) continue;
        const std::size_t end = text.find('>', at);
        const std::size_t attribute = text.find(" tabSelected=", at);
        if (end == std::string::npos || attribute == std::string::npos || attribute > end) continue;
        const char quote = text[attribute + 13];
        const std::size_t close = text.find(quote, attribute + 14);
        if ((quote != '"' && quote != '\'') || close == std::string::npos || close > end) continue;
        text.erase(attribute, close + 1 - attribute);
        otherSheetsChanged[sheetParts[i]] = std::move(text);
    }
}

// Gives every row its number as an attribute (a row without one follows the row
// before it), so that rows put in later cannot shift the others.
void RecordDocument::Impl::indexRows() {
    int previous = 0;
    for (pugi::xml_node row : sheetData.children()) {
        if (!isElement(row, "row")) continue;
        int number = row.attribute("r").as_int(0);
        if (number <= 0) {
            if (previous == std::numeric_limits<int>::max())
                throw UnreadableWorkbook(sheetPart + " 的行号超出范围");
            number = previous + 1;
            (row.attribute("r") ? row.attribute("r") : row.append_attribute("r")).set_value(number);
        }
        rows.emplace(number, row);
        previous = number;
    }
}

pugi::xml_node RecordDocument::Impl::findCell(int row, int column) const {
    const auto found = rows.find(row);
    if (found == rows.end()) return {};
    int previous = 0;
    for (pugi::xml_node cell : found->second.children()) {
        if (!isElement(cell, "c")) continue;
        const auto at = parseCellRef(cell.attribute("r").value());
        const int col = at ? at->column : previous + 1;
        if (col == column) return cell;
        if (col > column) return {};
        previous = col;
    }
    return {};
}

std::string RecordDocument::Impl::sharedString(std::size_t index) {
    if (!sharedStringsRead) {
        sharedStringsRead = true;
        const auto rel = findRelationship(workbookRels, workbookPart, "sharedStrings");
        if (!rel || !package.contains(rel->target))
            throw UnreadableWorkbook("工作簿缺少共享字符串部分（sharedStrings）");
        parsePart(sharedStrings, package.read(rel->target), rel->target);
        for (pugi::xml_node si : rootElement(sharedStrings, "sst", rel->target).children())
            if (isElement(si, "si")) sharedItems.push_back(si);
    }
    if (index >= sharedItems.size())
        throw UnreadableWorkbook(sheetPart + " 引用了不存在的共享字符串 " + std::to_string(index));
    return stringItemText(sharedItems[index]);
}

Loose RecordDocument::Impl::cellValue(int row, int column) {
    const pugi::xml_node cell = findCell(row, column);
    if (!cell) return {};
    const std::string_view type = cell.attribute("t").value();
    const pugi::xml_node v = childElement(cell, "v");
    if (type == "inlineStr") {
        const pugi::xml_node is = childElement(cell, "is");
        return is ? Loose{stringItemText(is)} : Loose{};
    }
    if (!v) return {};
    const std::string value = textOf(v);
    if (type == "s") {
        std::size_t index = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), index);
        if (ec != std::errc() || end != value.data() + value.size())
            throw UnreadableWorkbook(sheetPart + " 的单元格 " + cellRef(column, row) + " 有误");
        return Loose{sharedString(index)};
    }
    if (type == "str" || type == "d") return Loose{decodeCellText(value)};
    if (type == "b") return Loose{value == "1" || value == "true" ? 1.0 : 0.0};
    if (type == "n" || type.empty()) {
        if (const auto number = cellNumber(value)) return Loose{*number};
    }
    return {}; // errors, and what no spreadsheet application writes
}

// A cell's value as the record takes it. Bytes of a text that are not UTF-8 (a part
// in another encoding than it declares) read as U+FFFD, as a save would write them,
// so that what is read is what is saved.
Loose RecordDocument::Impl::recordValue(int row) {
    Loose value = cellValue(row, kValueColumn);
    if (std::string* text = std::get_if<std::string>(&value)) *text = validUtf8(*text);
    return value;
}

// A formula is read as its stored result; one without a result (a program that
// does not calculate wrote it) is noted, so that its row can be named and the
// formula kept.
void RecordDocument::Impl::noteFormula(int row) {
    const pugi::xml_node cell = findCell(row, kValueColumn);
    if (!cell || !childElement(cell, "f")) return;
    formulaRows.insert(row);
    const std::string_view type = cell.attribute("t").value();
    const pugi::xml_node v = childElement(cell, "v");
    std::string stored = v ? textOf(v) : std::string();
    const bool blank = std::all_of(stored.begin(), stored.end(), isXmlBlank);
    if (!v || (blank && type != "str")) noResultRows.push_back(row);
}

void RecordDocument::Impl::readRecord() {
    for (const RecordRow& r : recordRows()) {
        if (r.kind == ParamKind::None) continue;
        noteFormula(r.row);
        const Loose value = recordValue(r.row);
        if (r.kind == ParamKind::Number) {
            params[NumberParam{r.row}] = looseAsNumber(value);
        } else {
            params[LooseParam{r.row}] = value;
        }
    }
    noteFormula(kLogRow);
    const Loose stored = recordValue(kLogRow);
    if (const double* number = std::get_if<double>(&stored)) log = plainNumber(*number);
    if (const std::string* text = std::get_if<std::string>(&stored)) log = withCrLf(*text);
    sharedItems.clear();
    sharedStrings.reset();
}

// ---- Writing cells ----------------------------------------------------------------

pugi::xml_node RecordDocument::Impl::rowForWriting(int row) {
    if (const auto found = rows.find(row); found != rows.end()) return found->second;
    const auto next = rows.upper_bound(row);
    pugi::xml_node node = next == rows.end()
                              ? sheetData.append_child((prefix + "row").c_str())
                              : sheetData.insert_child_before((prefix + "row").c_str(), next->second);
    node.append_attribute("r").set_value(row);
    rows.emplace(row, node);
    return node;
}

// Gives every cell of the row its reference (a cell without one follows the cell
// before it), so that a cell put in or taken out cannot shift the others.
void RecordDocument::Impl::fixCellRefs(pugi::xml_node rowNode, int row) {
    int previous = 0;
    for (pugi::xml_node cell : rowNode.children()) {
        if (!isElement(cell, "c")) continue;
        const auto at = parseCellRef(cell.attribute("r").value());
        previous = at ? at->column : previous + 1;
        if (!at) {
            pugi::xml_attribute r = cell.attribute("r");
            (r ? r : cell.append_attribute("r")).set_value(cellRef(previous, row).c_str());
        }
    }
}

pugi::xml_node RecordDocument::Impl::cellForWriting(pugi::xml_node rowNode, int row, int column) {
    fixCellRefs(rowNode, row);
    pugi::xml_node before;
    for (pugi::xml_node cell : rowNode.children()) {
        if (!isElement(cell, "c")) continue;
        const int col = parseCellRef(cell.attribute("r").value())->column;
        if (col == column) return cell;
        if (col > column) {
            before = cell;
            break;
        }
    }
    rowNode.remove_attribute("spans"); // a hint of the columns used, which the new cell may widen
    pugi::xml_node cell = before ? rowNode.insert_child_before((prefix + "c").c_str(), before)
                                 : rowNode.append_child((prefix + "c").c_str());
    cell.append_attribute("r").set_value(cellRef(column, row).c_str());
    return cell;
}

void RecordDocument::Impl::clearCell(pugi::xml_node cell) {
    for (pugi::xml_node child = cell.first_child(); child;) {
        const pugi::xml_node next = child.next_sibling();
        if (isElement(child, "f")) {
            formulaDropped = true;
            // The first cell of a shared formula carries its text; the others of the
            // group cannot stand without it.
            if (std::string_view(child.attribute("t").value()) == "shared" && child.attribute("ref"))
                orphanedSharedFormulas.insert(child.attribute("si").value());
        }
        removeNode(child);
        child = next;
    }
    for (const char* attribute : {"t", "cm", "vm"})
        cell.remove_attribute(attribute);
}

void RecordDocument::Impl::setCell(int row, int column, const Loose& value) {
    const double* number = std::get_if<double>(&value);
    const std::string* text = std::get_if<std::string>(&value);
    const bool empty = !text && !(number && std::isfinite(*number));
    if (empty) {
        // A row may hold a column twice (no spreadsheet application writes so; a
        // damaged file may): each such cell goes, or the next would be read in the
        // place of the one emptied. An empty cell stays only to keep its format, and
        // then stands for the column.
        for (pugi::xml_node cell = findCell(row, column); cell; cell = findCell(row, column)) {
            clearCell(cell);
            if (cell.attribute("s")) break;
            fixCellRefs(cell.parent(), row);
            cell.parent().remove_child(cell);
        }
        return;
    }
    pugi::xml_node cell = cellForWriting(rowForWriting(row), row, column);
    clearCell(cell);
    if (number) {
        cell.append_child((prefix + "v").c_str()).text().set(numberText(*number).c_str());
    } else {
        cell.append_attribute("t").set_value("inlineStr");
        pugi::xml_node t = cell.append_child((prefix + "is").c_str()).append_child((prefix + "t").c_str());
        t.append_attribute("xml:space").set_value("preserve");
        t.text().set(encodeCellText(*text).c_str());
    }
    widenDimension(row, column);
}

// A shared formula whose first cell was overwritten: the other cells of the group
// keep their last results as values.
void RecordDocument::Impl::dropFormulas() {
    if (!orphanedSharedFormulas.empty()) {
        for (auto& [number, row] : rows) {
            for (pugi::xml_node cell : row.children()) {
                if (!isElement(cell, "c")) continue;
                const pugi::xml_node f = childElement(cell, "f");
                if (f && std::string_view(f.attribute("t").value()) == "shared" &&
                    orphanedSharedFormulas.count(f.attribute("si").value()))
                    removeNode(f);
            }
        }
        orphanedSharedFormulas.clear();
    }
    if (!formulaDropped) return;
    // The calculation chain lists the cells with formulas; a spreadsheet application
    // finding one listed without a formula repairs the file. It is rebuilt when
    // missing.
    const auto chain = findRelationship(workbookRels, workbookPart, "calcChain");
    if (!chain) return;
    removedParts.insert(chain->target);
    removeNode(chain->node);
    relsChanged = true;
    for (pugi::xml_node o : contentTypes.document_element().children()) {
        if (isElement(o, "Override") &&
            partKey(o.attribute("PartName").value()) == "/" + partKey(chain->target)) {
            removeNode(o);
            contentTypesChanged = true;
            break;
        }
    }
}

void RecordDocument::Impl::widenDimension(int row, int column) {
    pugi::xml_attribute ref = childElement(worksheet, "dimension").attribute("ref");
    if (!ref) return;
    const std::string_view text = ref.value();
    const auto colon = text.find(':');
    const auto first = parseCellRef(text.substr(0, colon));
    const auto last = colon == std::string_view::npos ? first : parseCellRef(text.substr(colon + 1));
    if (!first || !last) return;
    const CellPosition from{std::min({first->column, last->column, column}),
                            std::min({first->row, last->row, row})};
    const CellPosition to{std::max({first->column, last->column, column}),
                          std::max({first->row, last->row, row})};
    const std::string widened = cellRef(from.column, from.row) + ":" + cellRef(to.column, to.row);
    if (widened != text) ref.set_value(widened.c_str());
}

// Formulas elsewhere may use the record's cells: the workbook asks to be calculated
// when it is next opened, as its stored results may be stale.
void RecordDocument::Impl::markForRecalculation() {
    pugi::xml_node wb = workbook.document_element();
    pugi::xml_node calcPr = childElement(wb, "calcPr");
    if (!calcPr) {
        // calcPr follows these in a workbook's sequence of elements.
        pugi::xml_node after;
        for (pugi::xml_node child : wb.children())
            for (std::string_view name : {"sheets", "functionGroups", "externalReferences", "definedNames"})
                if (isElement(child, name)) after = child;
        if (!after) return;
        calcPr = wb.insert_child_after((prefixOf(wb) + "calcPr").c_str(), after);
    }
    pugi::xml_attribute full = calcPr.attribute("fullCalcOnLoad");
    if (!full) full = calcPr.append_attribute("fullCalcOnLoad");
    if (std::string_view(full.value()) != "1") {
        full.set_value("1");
        workbookChanged = true;
    }
}

// ---- RecordDocument ---------------------------------------------------------------

RecordDocument::RecordDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RecordDocument::RecordDocument(RecordDocument&&) noexcept = default;
RecordDocument& RecordDocument::operator=(RecordDocument&&) noexcept = default;
RecordDocument::~RecordDocument() = default;

RecordDocument RecordDocument::read(std::string bytes, const PackageLimits& limits) {
    return read(std::move(bytes), {}, limits);
}

RecordDocument RecordDocument::read(std::string bytes, std::string_view sheetName,
                                    const PackageLimits& limits) {
    auto impl = std::make_unique<Impl>(ZipPackage(std::move(bytes), limits));
    impl->findDataSheet(sheetName);
    impl->indexRows();
    impl->readRecord();
    return RecordDocument(std::move(impl));
}

RecordDocument RecordDocument::create(bool withNames) {
    const std::string bytes = ZipPackage::build({
        {"[Content_Types].xml", std::string(kNewContentTypes)},
        {"_rels/.rels", std::string(kNewPackageRels)},
        {"xl/workbook.xml", std::string(kNewWorkbook)},
        {"xl/_rels/workbook.xml.rels", std::string(kNewWorkbookRels)},
        {"xl/worksheets/sheet1.xml", std::string(kNewSheet)},
        {"xl/worksheets/sheet2.xml", std::string(kNewSheet)},
        {"xl/worksheets/sheet3.xml", std::string(kNewSheet)},
        {"xl/styles.xml", std::string(kNewStyles)},
    });
    RecordDocument doc = read(bytes);
    if (withNames) {
        for (const RecordRow& r : recordRows())
            doc.impl_->setCell(r.row, kNameColumn, Loose{std::string(r.name)});
        doc.impl_->setCell(kLogRow, kNameColumn, Loose{std::string("text1")});
    }
    return doc;
}

const ParameterSet& RecordDocument::params() const {
    return impl_->params;
}
const std::string& RecordDocument::log() const {
    return impl_->log;
}
const std::vector<int>& RecordDocument::formulasWithoutResult() const {
    return impl_->noResultRows;
}
const std::string& RecordDocument::sheetName() const {
    return impl_->sheetName;
}

void RecordDocument::setRecord(const ParameterSet& params, std::string_view log,
                               const std::set<int>& untouched) {
    Impl& d = *impl_;
    // A formula stays while the value it stands for is the one given.
    const auto keeps = [&](int row, bool same) {
        return untouched.count(row) || (same && d.formulaRows.count(row));
    };
    const auto written = [&](int row) {
        d.formulaRows.erase(row);
        d.noResultRows.erase(std::remove(d.noResultRows.begin(), d.noResultRows.end(), row),
                             d.noResultRows.end());
    };
    for (const RecordRow& r : recordRows()) {
        switch (r.kind) {
        case ParamKind::Number: {
            const double value = params[NumberParam{r.row}];
            double& held = d.params[NumberParam{r.row}];
            if (keeps(r.row, std::memcmp(&value, &held, sizeof value) == 0)) break;
            d.setCell(r.row, kValueColumn, Loose{value});
            held = value;
            written(r.row);
            break;
        }
        case ParamKind::LooseValue: {
            const Loose& value = params[LooseParam{r.row}];
            Loose& held = d.params[LooseParam{r.row}];
            if (keeps(r.row, sameValue(value, held))) break;
            d.setCell(r.row, kValueColumn, value);
            held = value;
            written(r.row);
            break;
        }
        case ParamKind::None:
            d.setCell(r.row, kValueColumn, Loose{});
            break;
        }
    }
    if (!keeps(kLogRow, log == d.log)) {
        d.setCell(kLogRow, kValueColumn, log.empty() ? Loose{} : Loose{std::string(log)});
        d.log = std::string(log);
        written(kLogRow);
    }
    impl_->dropFormulas();
    impl_->markForRecalculation();
}

std::string RecordDocument::bytes() const {
    std::map<std::string, std::string> replaced;
    replaced[impl_->sheetPart] = serialize(impl_->sheet);
    if (impl_->workbookChanged) replaced[impl_->workbookPart] = serialize(impl_->workbook);
    if (impl_->relsChanged) replaced[impl_->workbookRelsPart] = serialize(impl_->workbookRels);
    if (impl_->contentTypesChanged) replaced["[Content_Types].xml"] = serialize(impl_->contentTypes);
    for (const auto& [part, text] : impl_->otherSheetsChanged)
        replaced[part] = text;
    return impl_->package.rewrite(replaced, impl_->removedParts);
}

} // namespace cheheng
