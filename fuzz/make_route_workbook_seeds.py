"""Seeds of the route workbook's fuzz target in its second form (fuzz/exchange_property.h,
routeWorkbookOf): one byte choosing the sheet, then the sheet's XML, its texts as
inline strings. Made from the program's own route workbooks in the seed corpus:

    /usr/bin/python3 fuzz/make_route_workbook_seeds.py fuzz/corpus/route_workbook
"""
import html
import re
import sys
import zipfile

CHOICE = {"交点": 0, "线元": 1, "竖曲线": 2, "横断面": 3, "断链": 4}


def inline(sheet, strings):
    def cell(match):
        return '<c%s t="inlineStr"><is><t>%s</t></is></c>' % (match.group(1), html.escape(strings[int(match.group(2))], False))
    return re.sub(r'<c([^>]*?) t="s"><v>(\d+)</v></c>', cell, sheet)


def main(corpus):
    for book, stem in (("own-route-jd.xlsx", "sheet-jd"), ("own-route-elements.xlsx", "sheet-elements")):
        with zipfile.ZipFile("%s/%s" % (corpus, book)) as z:
            strings = [html.unescape(re.sub(r"<[^>]+>", "", si))
                       for si in re.findall(r"<si>(.*?)</si>", z.read("xl/sharedStrings.xml").decode())]
            names = re.findall(r'<sheet name="([^"]+)"', z.read("xl/workbook.xml").decode())
            for index, name in enumerate(names, start=1):
                sheet = inline(z.read("xl/worksheets/sheet%d.xml" % index).decode(), strings)
                if "<row" not in sheet.replace("<row r=\"1\"", ""):
                    continue  # a header alone
                with open("%s/%s-%d" % (corpus, stem, CHOICE[name]), "wb") as out:
                    out.write(bytes([CHOICE[name]]) + sheet.encode())


if __name__ == "__main__":
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    main(sys.argv[1])
