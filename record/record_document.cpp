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
#include "xlsx_workbook.h"
#include "xlsx_xml.h"

namespace cheheng {
namespace {

using namespace xlsx;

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

// ---- Cell values ----------------------------------------------------------------

double looseAsNumber(const Loose& value) {
    if (const double* number = std::get_if<double>(&value)) return *number;
    if (const std::string* text = std::get_if<std::string>(&value)) return parseNumber(*text).value_or(0.0);
    return 0.0;
}

} // namespace

// ---- The document -----------------------------------------------------------------

struct RecordDocument::Impl {
    explicit Impl(ZipPackage p) : package(std::move(p)) {}

    ZipPackage package;
    WorkbookParts parts; // the workbook, its relationships and sheets, the content types
    std::string sheetPart;
    pugi::xml_document sheet;
    bool workbookChanged = false, relsChanged = false, contentTypesChanged = false;
    std::set<std::string> removedParts;

    pugi::xml_node worksheet, sheetData;
    std::string prefix;                 // of the sheet's element names: "" or e.g. "x:"
    std::map<int, pugi::xml_node> rows; // by row number

    SharedStrings sharedStrings{package, parts}; // only while reading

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
    parts.read(package);
    const std::vector<pugi::xml_node>& sheets = parts.sheets;
    const std::vector<std::string>& sheetParts = parts.sheetParts;
    const std::size_t active = parts.activeTab;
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
    pugi::xml_node wb = parts.workbook.document_element();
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

Loose RecordDocument::Impl::cellValue(int row, int column) {
    const pugi::xml_node cell = findCell(row, column);
    if (!cell) return {};
    // A boolean counts as the number 1 or 0; an error, and a formula without a
    // result, as empty.
    const XlsxCell value = xlsx::cellValue(cell, sharedStrings, sheetPart, row, column);
    switch (value.kind) {
    case XlsxCell::Kind::Number:
    case XlsxCell::Kind::Boolean:
        return Loose{value.number};
    case XlsxCell::Kind::Text:
        return Loose{value.text};
    default:
        return {};
    }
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
    sharedStrings.release();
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
    const auto chain = findRelationship(parts.workbookRels, parts.workbookPart, "calcChain");
    if (!chain) return;
    removedParts.insert(chain->target);
    removeNode(chain->node);
    relsChanged = true;
    for (pugi::xml_node o : parts.contentTypes.document_element().children()) {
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
    pugi::xml_node wb = parts.workbook.document_element();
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
    // Three worksheets alike: the workbook view makes the first the active one.
    XlsxWriter writer;
    for (const char* name : {"Sheet1", "Sheet2", "记录"})
        writer.startSheet(name);
    const std::string bytes = writer.finish();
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
    if (impl_->workbookChanged) replaced[impl_->parts.workbookPart] = serialize(impl_->parts.workbook);
    if (impl_->relsChanged) replaced[impl_->parts.workbookRelsPart] = serialize(impl_->parts.workbookRels);
    if (impl_->contentTypesChanged) replaced["[Content_Types].xml"] = serialize(impl_->parts.contentTypes);
    for (const auto& [part, text] : impl_->otherSheetsChanged)
        replaced[part] = text;
    return impl_->package.rewrite(replaced, impl_->removedParts);
}

bool sameValue(const Loose& a, const Loose& b) {
    if (a.index() != b.index()) return false;
    if (const double* number = std::get_if<double>(&a)) {
        const double other = std::get<double>(b);
        return std::memcmp(number, &other, sizeof other) == 0;
    }
    return a == b;
}

} // namespace cheheng
