"""Record workbooks made and read by openpyxl, for the record workbook's tests.

    openpyxl_tool.py make KIND OUT.xlsx   writes a workbook of that kind
    openpyxl_tool.py dump FILE.xlsx       prints what openpyxl reads in it
    openpyxl_tool.py edit FILE.xlsx [REF VALUE]...
                                          edits FILE as a person in a spreadsheet would:
                                          the cells given on the sheet shown, and a new
                                          sheet "外部新表" that is shown when it opens

openpyxl writes every text as an inline string and formulas without results, so
the kinds that need shared strings, rich text or formula results take the workbook
openpyxl wrote and rewrite the one part that differs, as Excel would have written
it. The dump prints one line per item, texts as "x" and their UTF-8 in hexadecimal:

    active INDEX
    sheet INDEX NAME
    cell INDEX REF TYPE VALUE     TYPE: n number (repr), s text, b boolean, f formula
    name NAME VALUE               a defined name
"""
import re
import sys
import zipfile

import openpyxl

NAMES = ["x", "y", "px", "py", "px3", " py3", "x0", "y0", "x1", "y1", "p", "o", "c", "k", "r", "q", "n", "ls",
         "l", "i", "h", "k1", "z", "pz", "e", "f", "m", "i0", "r2", "k2", "pz2", "f2", "d", "g", "px2", "py2",
         "hy", "c2", "r0"]


def record_sheet(ws, values, log):
    for row, name in enumerate(NAMES, start=1):
        ws.cell(row=row, column=1, value=name)
    ws["A1000"] = "text1"
    for ref, value in values.items():
        ws[ref] = value
    ws["B1000"] = log


def three_sheets():
    wb = openpyxl.Workbook()
    wb.active.title = "Sheet1"
    wb.create_sheet("Sheet2")
    wb.create_sheet("记录")
    return wb


def rewrite_part(path, part, edit):
    """Rewrites one part of the zip file at `path` through edit(text) -> text."""
    with zipfile.ZipFile(path) as z:
        items = [(info, z.read(info.filename)) for info in z.infolist()]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for info, data in items:
            if info.filename == part:
                data = edit(data.decode("utf-8")).encode("utf-8")
            z.writestr(info, data, zipfile.ZIP_DEFLATED)
        if part not in [info.filename for info, _ in items]:
            z.writestr(part, edit("").encode("utf-8"))


def add_workbook_part(path, kind, xml):
    """Adds the part xl/KIND.xml that the workbook refers to, with its relationship
    and content type (kind: sharedStrings, calcChain)."""
    rewrite_part(path, "xl/%s.xml" % kind, lambda _: xml)
    rewrite_part(path, "xl/_rels/workbook.xml.rels", lambda rels: rels.replace(
        "</Relationships>",
        '<Relationship Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/%s" '
        'Target="%s.xml" Id="rIdTest%s"/></Relationships>' % (kind, kind, kind)))
    rewrite_part(path, "[Content_Types].xml", lambda types: types.replace(
        "</Types>",
        '<Override PartName="/xl/%s.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.'
        '%s+xml"/></Types>' % (kind, kind)))


def replace_cell(sheet_xml, ref, cell_xml):
    new, count = re.subn(r'<c r="%s"[^>]*?(/>|>.*?</c>)' % ref, cell_xml, sheet_xml, count=1)
    if count != 1:
        raise SystemExit("no cell " + ref)
    return new


def make_shared_strings(out):
    """Every text as a shared string, the log as rich-text runs with each CR as
    _x000D_, a phonetic run, and a literal "_x000D_" stored escaped as Excel does."""
    wb = three_sheets()
    record_sheet(wb.active, {"B1": "3400000.000", "B2": " 前导空格", "B7": 3412345.678, "B17": "1.50",
                             "B23": "备注_x000D_", "B24": "1<2&3"}, "placeholder")
    wb.save(out)
    strings = []

    def to_shared(match):
        attrs, text = match.group(1), match.group(2)
        strings.append(text)
        return '<c%s t="s"><v>%d</v></c>' % (attrs, len(strings) - 1)

    def edit_sheet(xml):
        return re.sub(r'<c([^>]*?) t="inlineStr"><is><t[^>]*>(.*?)</t></is></c>', to_shared, xml)

    rewrite_part(out, "xl/worksheets/sheet1.xml", edit_sheet)
    log_runs = ('<r><t xml:space="preserve">_x000D_\n方位角</t></r>'
                '<r><rPr><b/><sz val="11"/></rPr><t xml:space="preserve">q=41.622444_x000D_\n</t></r>'
                '<r><t>第二行</t></r><rPh sb="0" eb="1"><t>ダミー</t></rPh>')
    items = []
    for text in strings:
        if text == "placeholder":
            items.append("<si>%s</si>" % log_runs)
        elif text.endswith("_x000D_"):
            items.append("<si><t>%s_x005F_x000D_</t></si>" % text[:-len("_x000D_")])
        else:
            items.append('<si><t xml:space="preserve">%s</t></si>' % text)
    sst = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
           '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="%d" uniqueCount="%d">'
           '%s</sst>' % (len(items), len(items), "".join(items)))
    add_workbook_part(out, "sharedStrings", sst)


def make_second_sheet_active(out):
    """Four sheets, the second active, its part renamed and last in the file and
    reached by an absolute target: only the relationships lead to it."""
    wb = openpyxl.Workbook()
    decoy = wb.active
    decoy.title = "说明"
    decoy["B7"] = 111
    decoy["B1000"] = "不是日志"
    data = wb.create_sheet("数据")
    record_sheet(data, {"B7": 1000, "B8": 2000, "B16": 26.565051177078, "B17": "2"}, "\r\n方位角q=26.565051")
    wb.create_sheet("其他")["B7"] = 222
    wb.create_sheet("记录")
    wb.active = 1
    wb.save(out)
    with zipfile.ZipFile(out) as z:
        items = [(info.filename, z.read(info.filename)) for info in z.infolist()]
    moved = dict(items)["xl/worksheets/sheet2.xml"]
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in items:
            if name == "xl/worksheets/sheet2.xml":
                continue
            if name == "xl/_rels/workbook.xml.rels":
                data = data.replace(b"/xl/worksheets/sheet2.xml", b"/xl/worksheets/data.xml")
            if name == "[Content_Types].xml":
                data = data.replace(b"/xl/worksheets/sheet2.xml", b"/xl/worksheets/data.xml")
            z.writestr(name, data)
        z.writestr("xl/worksheets/data.xml", moved)


def make_formulas(out):
    """Formula results of every kind, booleans, errors and texts in number cells, a
    shared formula whose first cell is a record cell, and a calculation chain."""
    wb = three_sheets()
    record_sheet(wb.active, {"B11": 1, "B12": 1, "B13": "  7.5 ", "B15": "abc", "B17": 1, "B20": 1, "B22": 1,
                             "B23": 1, "B39": 1, "B40": 1, "C1": 1}, "")
    wb.save(out)
    cells = {
        "B11": '<c r="B11"><f>1000+234.5</f><v>1234.5</v></c>',
        "B12": '<c r="B12" t="e"><f>1/0</f><v>#DIV/0!</v></c>',
        "B17": '<c r="B17" t="str"><f>"1."&amp;"50"</f><v>1.50</v></c>',
        "B20": '<c r="B20" t="b"><v>1</v></c>',
        "B22": '<c r="B22" t="b"><f>1&gt;2</f><v>0</v></c>',
        "B23": '<c r="B23" t="e"><v>#N/A</v></c>',
        "B39": '<c r="B39"><f t="shared" ref="B39:B40" si="0">C1*5</f><v>5</v></c>',
        "B40": '<c r="B40"><f t="shared" si="0"/><v>5</v></c>',
        "B1000": '<c r="B1000" t="str"><f>"日志"</f><v>日志_x000D_\n第二行</v></c>',
    }

    def edit_sheet(xml):
        for ref, cell in cells.items():
            xml = replace_cell(xml, ref, cell)
        return xml

    rewrite_part(out, "xl/worksheets/sheet1.xml", edit_sheet)
    chain = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
             '<calcChain xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
             '<c r="B11" i="1"/><c r="B12"/><c r="B17"/><c r="B22"/><c r="B39"/><c r="B40"/><c r="B1000"/>'
             '</calcChain>')
    add_workbook_part(out, "calcChain", chain)


def make_extras(out):
    """A record with a value in B14 and content the program does not own: other
    cells and sheets, a style, merged cells, a column width, a defined name."""
    wb = three_sheets()
    ws = wb.active
    record_sheet(ws, {"B7": 1.25, "B14": 999, "C5": "用户备注", "D1": 42, "B1001": "不属于记录"}, "\r\n旧日志")
    ws["C5"].font = openpyxl.styles.Font(bold=True, color="FF0000")
    ws.merge_cells("E1:F2")
    ws.column_dimensions["B"].width = 30
    wb["Sheet2"]["A1"] = "第二页"
    wb["Sheet2"]["B2"] = 3.5
    wb.defined_names.append(openpyxl.workbook.defined_name.DefinedName("起点", attr_text="Sheet1!$B$7"))
    wb.save(out)


def make_formulas_without_results(out):
    """Formulas as openpyxl writes them, without a stored result: a number in B11 and
    a text in B17; B7 holds a plain number."""
    wb = three_sheets()
    record_sheet(wb.active, {"B7": 5, "B11": "=1000+234.5", "B17": '="1."&"50"'}, "\r\n日志")
    wb.save(out)


def edit(path, changes):
    """Numbers where the value reads as one, texts otherwise."""
    wb = openpyxl.load_workbook(path)
    ws = wb.active
    for ref, value in changes:
        try:
            ws[ref] = float(value)
        except ValueError:
            ws[ref] = value
    added = wb.create_sheet("外部新表")
    added["A1"] = "新表内容"
    wb.active = len(wb.worksheets) - 1
    wb.save(path)


def hex_text(text):
    return "x" + text.encode("utf-8").hex()


def dump(path):
    wb = openpyxl.load_workbook(path)
    print("active", wb.index(wb.active))
    for index, ws in enumerate(wb.worksheets):
        print("sheet", index, hex_text(ws.title))
        for row in ws.iter_rows():
            for cell in row:
                value = cell.value
                if value is None:
                    continue
                if cell.data_type == "f":
                    kind, text = "f", str(value)
                elif isinstance(value, bool):
                    kind, text = "b", str(int(value))
                elif isinstance(value, (int, float)):
                    kind, text = "n", repr(float(value))
                else:
                    kind, text = "s", str(value)
                print("cell", index, cell.coordinate, kind, hex_text(text))
    for name in wb.defined_names.definedName:
        print("name", hex_text(name.name), hex_text(name.attr_text))


def make_route_with_coordinates(out):
    """A route workbook as a person makes it: a straight in 线元 and the sheet 坐标系,
    numbers typed as numbers, the rotation in DMS text, a blank row, items in their
    own order."""
    wb = openpyxl.Workbook()
    plan = wb.active
    plan.title = "线元"
    plan.append(["起点桩号", "X", "Y", "方位角", "长度", "起点半径", "终点半径", "转向"])
    plan.append([0, 3400000.123456, 500000.654321, 45, 100, None, None, None])
    system = wb.create_sheet("坐标系")
    system.append(["项目", "值"])
    system.append(["椭球", "西安80"])
    system.append(["带宽", "任意"])
    system.append(["中央子午线", 114.5])
    system.append([None, None])
    system.append(["投影面高", 420])
    system.append(["局部网x0", -3300000])
    system.append(["局部网y0", 12.5])
    system.append(["局部网旋转角", "-0°12′30.5″"])
    system.append(["局部网尺度", 1.0000125])
    wb.save(out)


MAKERS = {
    "route-with-coordinates": make_route_with_coordinates,
    "shared-strings": make_shared_strings,
    "second-sheet-active": make_second_sheet_active,
    "formulas": make_formulas,
    "extras": make_extras,
    "formulas-without-results": make_formulas_without_results,
}

if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "make" and sys.argv[2] in MAKERS:
        MAKERS[sys.argv[2]](sys.argv[3])
    elif len(sys.argv) >= 3 and len(sys.argv) % 2 == 1 and sys.argv[1] == "edit":
        edit(sys.argv[2], list(zip(sys.argv[3::2], sys.argv[4::2])))
    elif len(sys.argv) == 3 and sys.argv[1] == "dump":
        dump(sys.argv[2])
    else:
        raise SystemExit(__doc__)
