/*
 * Reads worksheets into rows of cells, and writes new workbooks row by row. Reading opens the zip
 * package and its part list once; each sheet is parsed only when its rows are asked for, and
 * damaged numbering is refused with UnreadableWorkbook. Writing goes startSheet, addRow as often
 * as needed, then finish: each row is turned into XML in one reused buffer and handed on at once,
 * to a stream if one was given or else to a part kept deflated. Shared strings gather across the
 * sheets, so they and the parts that list the sheets are written last, in finish.
 */
#include "xlsx_workbook.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "cell_text.h"
#include "xlsx_xml.h"

namespace cheheng {

// ---- Reading ----------------------------------------------------------------------

struct XlsxWorkbook::Impl {
    // Members are built in the order of their declaration, so package and parts must stay declared
    // before strings and formats, which are constructed from them. At that point parts has not
    // been read yet; XlsxWorkbook::read does that next.
    explicit Impl(ZipPackage p) : package(std::move(p)), strings(package, parts), formats(package, parts) {}

    ZipPackage package;
    xlsx::WorkbookParts parts;
    xlsx::SharedStrings strings;
    xlsx::PercentFormats formats;
    std::vector<Sheet> sheets;
};

XlsxWorkbook::XlsxWorkbook(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here and not in the class, because deleting through the unique_ptr needs Impl to be a
// complete type.
XlsxWorkbook::XlsxWorkbook(XlsxWorkbook&&) noexcept = default;
XlsxWorkbook& XlsxWorkbook::operator=(XlsxWorkbook&&) noexcept = default;
XlsxWorkbook::~XlsxWorkbook() = default;

XlsxWorkbook XlsxWorkbook::read(std::string bytes, const PackageLimits& limits) {
    // The Impl goes on the heap before anything is read into it, so its members keep their
    // addresses when the XlsxWorkbook is moved.
    auto impl = std::make_unique<Impl>(ZipPackage(std::move(bytes), limits));
    impl->parts.read(impl->package);
    // sheets runs parallel to parts.sheets and parts.sheetParts, one entry for each, so an index
    // from sheets() is valid in all three. An empty part name marks a sheet without cells, which
    // rows() refuses.
    for (std::size_t i = 0; i < impl->parts.sheets.size(); ++i)
        impl->sheets.push_back(
            {validUtf8(impl->parts.sheets[i].attribute("name").value()), !impl->parts.sheetParts[i].empty()});
    return XlsxWorkbook(std::move(impl));
}

const std::vector<XlsxWorkbook::Sheet>& XlsxWorkbook::sheets() const {
    return impl_->sheets;
}

std::size_t XlsxWorkbook::activeSheet() const {
    return impl_->parts.activeTab;
}

namespace {

// A row's number as its "r" attribute gives it: nullopt when it has none, 0 when
// it is no number.
std::optional<int> rowAttribute(const pugi::xml_node& row) {
    const pugi::xml_attribute r = row.attribute("r");
    if (!r) return std::nullopt;
    const std::string_view text = r.value();
    int number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole attribute has to be digits: "12a", an empty value and a number too big for int all
    // give 0. "-3" does parse and is returned as -3; the caller's order check turns away both.
    if (ec != std::errc() || end != text.data() + text.size()) return 0;
    return number;
}

} // namespace

// Parses the sheet's XML anew on each call; only the inflated part is kept by the package. The
// result holds rows in strictly ascending number and, within a row, cells in strictly ascending
// column. Rows and cells without content are left out, so a caller must go by the stored numbers
// and not by the position in the vector.
std::vector<XlsxRow> XlsxWorkbook::rows(std::size_t index) const {
    Impl& d = *impl_;
    // at() throws std::out_of_range for a bad index, and so guards the unchecked access to
    // sheetParts below as well.
    const std::string& name = d.sheets.at(index).name;
    const std::string& part = d.parts.sheetParts[index];
    if (part.empty()) throw UnreadableWorkbook("“" + name + "”不是工作表（没有单元格）");
    pugi::xml_document doc;
    xlsx::parsePart(doc, d.package.read(part), part);
    const pugi::xml_node sheetData =
        xlsx::childElement(xlsx::rootElement(doc, "worksheet", part), "sheetData");
    if (!sheetData) throw UnreadableWorkbook(part + " 中没有单元格数据部分");
    // Does not return, so the code after a call to it may rely on the condition it tested, as the
    // use of at->column does.
    const auto damaged = [&](const std::string& what) { throw UnreadableWorkbook(part + " " + what); };

    std::vector<XlsxRow> rows;
    int previousRow = 0;
    for (pugi::xml_node rowNode : sheetData.children()) {
        if (!xlsx::isElement(rowNode, "row")) continue;
        const std::optional<int> given = rowAttribute(rowNode);
        // A row without a number follows the one before it: after row 3 it is row 4, and a row
        // then stated as 4 is refused as a duplicate.
        const int number = given ? *given : previousRow + 1;
        // previousRow starts at 0, so this one comparison refuses 0 (also the mark for an
        // unreadable number), negatives, repeats and steps back. The quoted value is cut to 20
        // bytes first and passed through validUtf8 afterwards, since the cut can split a
        // multi-byte character.
        if (number <= previousRow || number > kSheetRowLimit)
            damaged("的行号有误（第 " + std::to_string(previousRow) + " 行之后是“" +
                    validUtf8(std::string(rowNode.attribute("r").value()).substr(0, 20)) + "”）");
        previousRow = number;
        XlsxRow row{number, {}};
        int previousColumn = 0;
        for (pugi::xml_node cell : rowNode.children()) {
            if (!xlsx::isElement(cell, "c")) continue;
            const pugi::xml_attribute r = cell.attribute("r");
            // A cell without a position takes the column after the previous cell's: after C (3) it
            // is 4, that is D.
            int column = previousColumn + 1;
            if (r) {
                const auto at = xlsx::parseCellRef(r.value());
                if (!at) damaged("第 " + std::to_string(number) + " 行的单元格位置有误");
                column = at->column;
            }
            if (column <= previousColumn || column > kSheetColumnLimit)
                damaged("第 " + std::to_string(number) + " 行的单元格位置重复或倒序");
            // Set before empty cells are skipped, because they still hold their place: a cell
            // without a position that follows an empty one must land to its right.
            previousColumn = column;
            XlsxCell value = xlsx::cellValue(cell, d.strings, part, number, column, &d.formats);
            // An empty cell that has a formula is kept, so that the caller can tell it from a cell
            // with nothing in it.
            if (value.kind == XlsxCell::Kind::Empty && !value.formula) continue;
            row.cells.emplace_back(column, std::move(value));
        }
        if (!row.cells.empty()) rows.push_back(std::move(row));
    }
    return rows;
}

// ---- Writing ----------------------------------------------------------------------

namespace {

constexpr std::string_view kDeclaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
constexpr std::string_view kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kRelationshipTypes =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kContentTypePrefix =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.";

// Text for XML character data (`attribute`: for a value in double quotes). A CR is
// written as a reference, which an XML reader keeps CR instead of making it LF.
void appendEscaped(std::string& out, std::string_view text, bool attribute = false) {
    for (const char ch : text) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\r':
            out += "&#13;";
            break;
        case '"':
            out += attribute ? "&quot;" : "\"";
            break;
        // In an attribute an XML reader turns a bare line feed or tab into a space; written as
        // references they survive. In character data both can stand as they are.
        case '\n':
            out += attribute ? "&#10;" : "\n";
            break;
        case '\t':
            out += attribute ? "&#9;" : "\t";
            break;
        default:
            out += ch;
        }
    }
}

std::string escaped(std::string_view text, bool attribute = false) {
    std::string out;
    appendEscaped(out, text, attribute);
    return out;
}

// Refuses a name with an exception and never alters it, so the name in the file is exactly the one
// the caller gave.
void checkSheetName(std::string_view name) {
    const std::size_t length = utf16Length(name);
    // Has to come first: front() and back() below must not be called on an empty name.
    if (length == 0 || length > 31) throw std::invalid_argument("sheet name of 1 to 31 characters");
    if (name.find_first_of("[]:*?/\\") != std::string_view::npos)
        throw std::invalid_argument("sheet name with []:*?/\\");
    if (name.front() == '\'' || name.back() == '\'') throw std::invalid_argument("sheet name in apostrophes");
    if (validUtf8(name) != name) throw std::invalid_argument("sheet name not UTF-8");
}

std::string foldedName(std::string_view name) {
    return partKey(name); // ASCII letters in lower case, as spreadsheets compare names
}

// Builds the styles part. Entry 0 of cellXfs is the default format, so styles[i] becomes entry i +
// 1, and a cell's style number counts from 1 with 0 for no style; appendCell relies on this.
std::string styleSheet(const std::vector<XlsxStyle>& styles) {
    bool bold = false;
    std::vector<std::string> formats; // numFmtId 164 + index
    std::vector<int> formatIds;       // of each style
    for (const XlsxStyle& s : styles) {
        bold = bold || s.bold;
        int id = 0;
        if (!s.numberFormat.empty()) {
            std::size_t i = 0;
            // Equal formats share one id. Styles with the formats "0.00%", none and "0.00%" get
            // the ids 164, 0 and 164, and a single numFmt is written.
            while (i < formats.size() && formats[i] != s.numberFormat)
                ++i;
            if (i == formats.size()) formats.push_back(s.numberFormat);
            id = 164 + static_cast<int>(i);
        }
        formatIds.push_back(id);
    }
    // One font (宋体 11 pt, the GB2312 character set) and its bold form where a style
    // is bold, the two fills every workbook has, one border, the Normal style.
    constexpr std::string_view font =
        R"(<sz val="11"/><name val="宋体"/><family val="3"/><charset val="134"/>)";
    std::string out(kDeclaration);
    out += R"(<styleSheet xmlns=")" + std::string(kMainNamespace) + R"(">)";
    if (!formats.empty()) {
        out += R"(<numFmts count=")" + std::to_string(formats.size()) + R"(">)";
        for (std::size_t i = 0; i < formats.size(); ++i)
            out += R"(<numFmt numFmtId=")" + std::to_string(164 + i) + R"(" formatCode=")" +
                   escaped(formats[i], true) + R"("/>)";
        out += "</numFmts>";
    }
    out +=
        R"(<fonts count=")" + std::string(bold ? "2" : "1") + R"("><font>)" + std::string(font) + "</font>";
    // The bold font is font 1 and exists only if some style is bold, which is also the only case
    // in which fontId 1 is written below.
    if (bold) out += "<font><b/>" + std::string(font) + "</font>";
    out += "</fonts>";
    out += R"(<fills count="2"><fill><patternFill patternType="none"/></fill>)"
           R"(<fill><patternFill patternType="gray125"/></fill></fills>)"
           R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
           R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)";
    out += R"(<cellXfs count=")" + std::to_string(styles.size() + 1) +
           R"("><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)";
    for (std::size_t i = 0; i < styles.size(); ++i) {
        out += R"(<xf numFmtId=")" + std::to_string(formatIds[i]) + R"(" fontId=")" +
               (styles[i].bold ? "1" : "0") + R"(" fillId="0" borderId="0" xfId="0")";
        if (formatIds[i] != 0) out += R"( applyNumberFormat="1")";
        if (styles[i].bold) out += R"( applyFont="1")";
        out += "/>";
    }
    out += R"(</cellXfs><cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
           R"(</styleSheet>)";
    return out;
}

} // namespace

// The writer's state. Sheets are written strictly one after another: only the last one can be
// open, and once endSheet has run it takes no more rows.
struct XlsxWriter::Impl {
    struct Sheet {
        std::string name;
        XlsxSheetOptions options;
        DeflatedPart part;
        // Rows written so far, and so the number of the last row. 0 also means that the sheet's
        // head has not been written yet.
        int rows = 0;
    };

    XlsxText text = XlsxText::Shared;
    std::vector<XlsxStyle> styles;
    std::vector<Sheet> sheets;
    ZipStream* file = nullptr; // where the sheets go as they come, or none: kept deflated
    bool partBegun = false;    // of the sheet under way, in `file`
    bool open = false;         // the last sheet is under way
    // The XML about to be handed to toSheet, at most a sheet's head and one row. Reusing it saves
    // an allocation for each row.
    std::string buffer;
    std::unordered_map<std::string, std::size_t> sharedIndex;
    // The pointers stay valid while the map grows, since a rehash of an unordered_map does not
    // move its elements. Erasing a key would break them.
    std::vector<const std::string*> sharedOrder; // keys of sharedIndex, by index
    std::size_t sharedCells = 0;                 // cells that refer to a shared string
    bool finished = false;

    // The sheet's XML up to its first row: without a dimension, which only its end
    // knows (it is optional), or with "A1" for a sheet without rows.
    void head(Sheet& s, bool empty) {
        // Replaces what the buffer held, so this has to run before anything of the row or the
        // sheet's end is appended.
        buffer.assign(kDeclaration);
        buffer += R"(<worksheet xmlns=")" + std::string(kMainNamespace) + R"(" xmlns:r=")" +
                  std::string(kRelationshipTypes) + R"(">)";
        if (empty) buffer += R"(<dimension ref="A1"/>)";
        // The sheetView tag is left open here; the branches below either give it a pane and a
        // closing tag, or close it with "/>".
        buffer += R"(<sheetViews><sheetView workbookViewId="0")";
        if (s.options.frozenRows > 0) {
            // With 1 frozen row the split is 1 and the lower pane starts at A2, where the
            // selection is put too.
            const std::string below = "A" + std::to_string(s.options.frozenRows + 1);
            buffer +=
                R"(><pane ySplit=")" + std::to_string(s.options.frozenRows) + R"(" topLeftCell=")" + below +
                R"(" activePane="bottomLeft" state="frozen"/><selection pane="bottomLeft" activeCell=")" +
                below + R"(" sqref=")" + below + R"("/></sheetView>)";
        } else {
            buffer += "/>";
        }
        buffer += R"(</sheetViews><sheetFormatPr defaultRowHeight="13.5"/>)";
        bool cols = false;
        for (std::size_t c = 0; c < s.options.columnWidths.size(); ++c) {
            const double width = s.options.columnWidths[c];
            // Written as a negation so that NaN is skipped along with zero, negative and too large
            // widths. The column number still comes from the index: widths of 12, 0 and 8 give
            // entries for columns 1 and 3, and column 2 keeps the default width.
            if (!(width > 0 && width <= 255)) continue;
            // Opened only at the first usable width, since a cols element without a col in it is
            // not valid.
            if (!cols) buffer += "<cols>";
            cols = true;
            const std::string n = std::to_string(c + 1);
            buffer += R"(<col min=")" + n + R"(" max=")" + n + R"(" width=")" + xlsx::numberText(width) +
                      R"(" customWidth="1"/>)";
        }
        if (cols) buffer += "</cols>";
        buffer += empty ? "<sheetData/>" : "<sheetData>";
    }

    // Closes the sheet under way, and does nothing if there is none, so startSheet and finish can
    // both call it unconditionally. A sheet that got no rows has had nothing written so far, so
    // its whole XML is made here.
    void endSheet() {
        if (!open) return;
        open = false;
        Sheet& s = sheets.back();
        if (s.rows == 0)
            head(s, true);
        else
            buffer.assign("</sheetData>");
        buffer +=
            R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)"
            R"(</worksheet>)";
        toSheet(s, buffer);
        if (file) {
            // Ends the entry in the stream and resets the flag, so that the next sheet's first
            // bytes begin an entry of their own.
            file->end();
            partBegun = false;
        } else {
            s.part.finish();
        }
        buffer.clear();
    }

    void toSheet(Sheet& s, std::string_view bytes) {
        if (!file) {
            s.part.append(bytes);
            return;
        }
        // The entry is begun with the sheet's first bytes. The sheet under way is the last in
        // sheets, so the size is its number counted from 1, and finish gives the same names in the
        // content types and relationships.
        if (!partBegun) file->begin("xl/worksheets/sheet" + std::to_string(sheets.size()) + ".xml");
        partBegun = true;
        file->append(bytes);
    }

    // Gives the index of a string in the shared table, adding it at the end if it is new. "a",
    // "b", "a" return 0, 1 and 0, leaving sharedCells at 3 with two strings in sharedOrder.
    std::size_t shared(const std::string& value) {
        ++sharedCells;
        const auto [at, added] = sharedIndex.emplace(value, sharedOrder.size());
        if (added) sharedOrder.push_back(&at->first);
        return at->second;
    }

    // Appends one cell, or nothing for an empty, error or empty text cell; such a cell loses its
    // style as well. Gaps do no harm, because each written cell states its own position. Only the
    // value is written, not a formula.
    void appendCell(int column, int row, const XlsxCell& cell) {
        using Kind = XlsxCell::Kind;
        if (cell.kind == Kind::Empty || cell.kind == Kind::Error ||
            (cell.kind == Kind::Text && cell.text.empty()))
            return;
        // XML spreadsheets have no numeral for infinity or NaN, so such a cell is left out. The
        // test goes by number even when the cell also carries text.
        if ((cell.kind == Kind::Number || cell.kind == Kind::Boolean) && !std::isfinite(cell.number)) return;
        buffer += R"(<c r=")" + xlsx::cellRef(column, row) + '"';
        // A style outside 1 to styles.size() is dropped and the cell gets the default format. The
        // sign is tested before the cast, which would turn a negative number into a huge one.
        if (cell.style > 0 && static_cast<std::size_t>(cell.style) <= styles.size())
            buffer += R"( s=")" + std::to_string(cell.style) + '"';
        switch (cell.kind) {
        case Kind::Number: // -0 as 0: a spreadsheet has no -0, and reads "-0" as 0
            buffer += "><v>";
            // A number that carries its own text is written with that text as it stands, without
            // going through numberText.
            if (!cell.text.empty())
                buffer += cell.text;
            else
                buffer += xlsx::numberText(cell.number == 0 ? 0.0 : cell.number);
            buffer += "</v></c>";
            break;
        case Kind::Boolean:
            buffer += std::string(R"( t="b"><v>)") + (cell.number != 0 ? "1" : "0") + "</v></c>";
            break;
        case Kind::Text:
            if (text == XlsxText::Shared) {
                // The table is keyed by the encoded text, so sharedStrings has only the XML
                // escaping left to do.
                buffer += R"( t="s"><v>)" + std::to_string(shared(encodeCellText(cell.text))) + "</v></c>";
            } else {
                // Without xml:space="preserve" a reader may drop spaces at the ends of the text.
                buffer += R"( t="inlineStr"><is><t xml:space="preserve">)";
                appendEscaped(buffer, encodeCellText(cell.text));
                buffer += "</t></is></c>";
            }
            break;
        default:
            break;
        }
    }

    // The strings are written in index order, because a cell refers to one by its position here.
    // count is the number of cells that refer to the table, uniqueCount the number of strings in
    // it.
    std::string sharedStrings() const {
        std::string out(kDeclaration);
        out += R"(<sst xmlns=")" + std::string(kMainNamespace) + R"(" count=")" +
               std::to_string(sharedCells) + R"(" uniqueCount=")" + std::to_string(sharedOrder.size()) +
               R"(">)";
        for (const std::string* s : sharedOrder) {
            out += R"(<si><t xml:space="preserve">)";
            appendEscaped(out, *s);
            out += "</t></si>";
        }
        out += "</sst>";
        return out;
    }
};

XlsxWriter::XlsxWriter(XlsxText text, std::vector<XlsxStyle> styles) : impl_(std::make_unique<Impl>()) {
    impl_->text = text;
    impl_->styles = std::move(styles);
}
XlsxWriter::XlsxWriter(ZipStream& file, XlsxText text, std::vector<XlsxStyle> styles)
    : XlsxWriter(text, std::move(styles)) {
    // Only the address is kept, so the stream has to stay alive and in place until finish has
    // returned.
    impl_->file = &file;
}
XlsxWriter::XlsxWriter(XlsxWriter&&) noexcept = default;
XlsxWriter& XlsxWriter::operator=(XlsxWriter&&) noexcept = default;
XlsxWriter::~XlsxWriter() = default;

// Both name checks come before the previous sheet is ended, so a refused name leaves that sheet
// open for more rows.
void XlsxWriter::startSheet(std::string_view name, const XlsxSheetOptions& options) {
    Impl& d = *impl_;
    if (d.finished) throw std::logic_error("xlsx: a sheet started after the workbook was finished");
    checkSheetName(name);
    // Names that differ only in ASCII case clash: "Data" and "data" cannot both be used.
    for (const Impl::Sheet& s : d.sheets)
        if (foldedName(s.name) == foldedName(name))
            throw std::invalid_argument("xlsx: two sheets of one name");
    // Must come before the push_back: endSheet and toSheet take the last element as the sheet
    // under way and derive its part name from the number of sheets.
    d.endSheet();
    d.sheets.push_back({std::string(name), options, DeflatedPart(), 0});
    d.open = true;
}

// Writes the cells as the sheet's next row, cells[0] in column A. An empty span still makes a row
// and uses up its number, which is how a blank line is left. The limits are checked before
// anything changes, so a refused row leaves the sheet as it was.
void XlsxWriter::addRow(std::span<const XlsxCell> cells) {
    Impl& d = *impl_;
    if (!d.open) throw std::logic_error("xlsx: a row before its sheet");
    Impl::Sheet& s = d.sheets.back();
    if (s.rows >= kSheetRowLimit)
        throw std::length_error("工作表的行数超过了上限（" + std::to_string(kSheetRowLimit) + " 行）");
    if (cells.size() > static_cast<std::size_t>(kSheetColumnLimit))
        throw std::length_error("工作表的列数超过了上限（" + std::to_string(kSheetColumnLimit) + " 列）");
    // The head is put off until the first row, since endSheet needs a different one for a sheet
    // without rows. For later rows the buffer still holds the previous row and is cleared.
    if (s.rows == 0)
        d.head(s, false);
    else
        d.buffer.clear();
    // Counted up only after the test above, which needs the old value. Row numbers therefore run
    // from 1 without gaps.
    const int row = ++s.rows;
    d.buffer += R"(<row r=")" + std::to_string(row) + R"(">)";
    for (std::size_t c = 0; c < cells.size(); ++c)
        d.appendCell(static_cast<int>(c) + 1, row, cells[c]);
    d.buffer += "</row>";
    d.toSheet(s, d.buffer);
}

// Counts the sheet under way only; it is 0 before the first sheet and after finish.
int XlsxWriter::rowsWritten() const {
    return impl_->open ? impl_->sheets.back().rows : 0;
}

// Ends the last sheet, then writes the parts that tie the workbook together. Returns the file's
// bytes, or an empty string when a stream was given, as the file is then in the stream. Afterwards
// startSheet, addRow and a second finish all throw.
std::string XlsxWriter::finish() {
    Impl& d = *impl_;
    if (d.finished) throw std::logic_error("xlsx: a workbook finished twice");
    if (d.sheets.empty()) throw std::logic_error("xlsx: a workbook without sheets");
    d.endSheet();
    d.finished = true;
    // Decides in three places, the content types, the relationships and the parts, whether the
    // shared strings appear; they must agree, or the package would name a part it lacks. With
    // inline text there are none.
    const bool shared = !d.sharedOrder.empty();
    const std::size_t n = d.sheets.size();

    std::string types(kDeclaration);
    types +=
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/xl/workbook.xml" ContentType=")" +
        std::string(kContentTypePrefix) + R"(sheet.main+xml"/>)";
    for (std::size_t i = 1; i <= n; ++i)
        types += R"(<Override PartName="/xl/worksheets/sheet)" + std::to_string(i) +
                 R"(.xml" ContentType=")" + std::string(kContentTypePrefix) + R"(worksheet+xml"/>)";
    types += R"(<Override PartName="/xl/styles.xml" ContentType=")" + std::string(kContentTypePrefix) +
             R"(styles+xml"/>)";
    if (shared)
        types += R"(<Override PartName="/xl/sharedStrings.xml" ContentType=")" +
                 std::string(kContentTypePrefix) + R"(sharedStrings+xml"/>)";
    types += "</Types>";

    std::string packageRels(kDeclaration);
    packageRels += R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                   R"(<Relationship Id="rId1" Type=")" +
                   std::string(kRelationshipTypes) +
                   R"(/officeDocument" Target="xl/workbook.xml"/>)"
                   R"(</Relationships>)";

    std::string workbook(kDeclaration);
    workbook += R"(<workbook xmlns=")" + std::string(kMainNamespace) + R"(" xmlns:r=")" +
                std::string(kRelationshipTypes) +
                R"("><bookViews><workbookView activeTab="0"/></bookViews><sheets>)";
    std::string workbookRels(kDeclaration);
    workbookRels += R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    // Ids are given out by position: with 2 sheets, rId1 and rId2 are the sheets, rId3 the styles
    // and rId4 the shared strings. The r:id of each sheet element has to match the id given here.
    const auto relationship = [&](std::size_t id, std::string_view type, const std::string& target) {
        workbookRels += R"(<Relationship Id="rId)" + std::to_string(id) + R"(" Type=")" +
                        std::string(kRelationshipTypes) + "/" + std::string(type) + R"(" Target=")" + target +
                        R"("/>)";
    };
    for (std::size_t i = 1; i <= n; ++i) {
        const std::string id = std::to_string(i);
        workbook += R"(<sheet name=")" + escaped(d.sheets[i - 1].name, true) + R"(" sheetId=")" + id +
                    R"(" r:id="rId)" + id + R"("/>)";
        relationship(i, "worksheet", "worksheets/sheet" + id + ".xml");
    }
    workbook += R"(</sheets><calcPr calcId="191029"/></workbook>)";
    relationship(n + 1, "styles", "styles.xml");
    if (shared) relationship(n + 2, "sharedStrings", "sharedStrings.xml");
    workbookRels += "</Relationships>";

    std::vector<NewPart> parts;
    parts.push_back({"[Content_Types].xml", std::move(types)});
    parts.push_back({"_rels/.rels", std::move(packageRels)});
    parts.push_back({"xl/workbook.xml", std::move(workbook)});
    parts.push_back({"xl/_rels/workbook.xml.rels", std::move(workbookRels)});
    if (!d.file) {
        // These entries point into d.sheets, which no longer changes, and endSheet has finished
        // every part, as build requires.
        for (std::size_t i = 0; i < n; ++i)
            parts.push_back({"xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", {}, &d.sheets[i].part});
    }
    parts.push_back({"xl/styles.xml", styleSheet(d.styles)});
    if (shared) parts.push_back({"xl/sharedStrings.xml", d.sharedStrings()});
    if (!d.file) return ZipPackage::build(std::span<const NewPart>(parts));
    // The sheets are in the file already; the parts that name them follow.
    for (const NewPart& part : parts)
        d.file->add(part.name, part.bytes);
    // Comes last, after every remaining part has been added to the stream.
    d.file->finish();
    return {};
}

} // namespace cheheng
