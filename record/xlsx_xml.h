#pragma once
// Internal to this library: the XML of a workbook's parts as the record document and
// the workbook reader both read it (pugixml): parts, relationships, the workbook's
// sheets, cell references, cell values and shared strings.
#include <pugixml.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xlsx_package.h"
#include "xlsx_workbook.h"

namespace cheheng::xlsx {

// ---- XML --------------------------------------------------------------------------

// Parts are read keeping everything that is written back: the declaration,
// comments, processing instructions, and text that is only blanks (a cell may hold
// " "). No DTD is ever expanded.
inline constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration |
                                          pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype |
                                          pugi::parse_ws_pcdata;

// Parses `bytes`, the part named `part`; throws UnreadableWorkbook naming the part
// and the place of the fault.
void parsePart(pugi::xml_document& doc, const std::string& bytes, std::string_view part);

// Element names are matched by their local part: some writers put the main
// namespace under a prefix ("x:row").
std::string_view localName(const pugi::xml_node& node);
// The prefix of the node's name with its colon ("x:"), or "".
std::string prefixOf(const pugi::xml_node& node);
bool isElement(const pugi::xml_node& node, std::string_view local);
pugi::xml_node childElement(const pugi::xml_node& parent, std::string_view local);
// The document's root element, which must be `local`; throws UnreadableWorkbook.
pugi::xml_node rootElement(const pugi::xml_document& doc, std::string_view local, std::string_view part);
// All the character data directly inside an element.
std::string textOf(const pugi::xml_node& element);
bool endsWith(std::string_view text, std::string_view tail);

// ---- Relationships ------------------------------------------------------------------

// "xl/workbook.xml" has its relationships in "xl/_rels/workbook.xml.rels".
std::string relationshipsPartOf(std::string_view part);
// The part a relationship of `source` points to: a target relative to the source's
// folder or, with a leading "/", to the package root.
std::string resolveTarget(std::string_view source, std::string_view target);

struct Relationship {
    pugi::xml_node node;
    std::string target; // resolved part name
};

// The first internal relationship whose type ends in "/" + `kind` (both the
// transitional and the strict namespaces end so), or the one with `id` when given.
std::optional<Relationship> findRelationship(const pugi::xml_document& rels, std::string_view source,
                                             std::string_view kind, std::string_view id = {});

// ---- The workbook and its sheets -----------------------------------------------------

// The parts that lead to a workbook's sheets, parsed, and its sheets in order.
struct WorkbookParts {
    pugi::xml_document contentTypes, workbook, workbookRels;
    std::string workbookPart, workbookRelsPart;
    std::vector<pugi::xml_node> sheets; // the <sheet> elements, in order
    // The worksheet part of each sheet; "" for a sheet that is no worksheet (a chart
    // or dialog sheet).
    std::vector<std::string> sheetParts;
    // The sheet the workbook view makes active: its activeTab, 0 when it names none
    // or no sheet.
    std::size_t activeTab = 0;

    // Reads [Content_Types].xml (a package without it opens in no spreadsheet
    // application), the package's relationships, the workbook part and its
    // relationships. Throws UnreadableWorkbook.
    void read(const ZipPackage& package);
};

// ---- Cells --------------------------------------------------------------------------

struct CellPosition {
    int column = 0;
    int row = 0;
};

// "B7" as column 2, row 7 (letters in either case, "$" allowed); nullopt otherwise.
std::optional<CellPosition> parseCellRef(std::string_view ref);
// Column 2, row 7 as "B7".
std::string cellRef(int column, int row);
// Column 2 as "B".
std::string columnLetters(int column);

bool isXmlBlank(char ch);
// The value of a number cell's text (xsd:double, blanks around it allowed).
std::optional<double> cellNumber(std::string_view text);
// The text that reads back as exactly the same double.
std::string numberText(double value);

// The text of a string item (<si>) or an inline string (<is>): its own <t>, or the
// <t> of each rich-text run in turn; phonetic runs (<rPh>) are not part of it.
std::string stringItemText(const pugi::xml_node& item);

// The workbook's shared strings, read on first use.
class SharedStrings {
  public:
    SharedStrings(const ZipPackage& package, const WorkbookParts& parts) : package_(package), parts_(parts) {}
    // The string at `index`; throws UnreadableWorkbook naming `sheetPart` for an
    // index the part does not have, and for a workbook without the part.
    std::string at(std::size_t index, std::string_view sheetPart);
    // Lets go of the part's XML.
    void release();

  private:
    const ZipPackage& package_;
    const WorkbookParts& parts_;
    pugi::xml_document doc_;
    std::vector<pugi::xml_node> items_;
    bool read_ = false;
};

// A cell's value as stored: a number ("n" or no type), a text (a shared string, an
// inline string, a formula's text result "str", an ISO date "d"), a boolean ("b"),
// an error ("e"); a formula counts as its stored result, Empty where it has none.
// A number cell whose text is no number, and a type no spreadsheet application
// writes, are Empty. Throws UnreadableWorkbook for a shared string's index that is
// not one (naming the part and the cell at `row`, `column`).
XlsxCell cellValue(const pugi::xml_node& cell, SharedStrings& strings, std::string_view sheetPart, int row,
                   int column);

} // namespace cheheng::xlsx
