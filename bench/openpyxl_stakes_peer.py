"""The peer of the stake workbook benchmark: openpyxl's write-only mode writing the
rows of a stake list's workbook. Reads lines "SOURCE TARGET" on standard input; for
each, takes the rows of the first sheet of SOURCE (read once, untimed), then writes
them into a new write-only workbook saved as TARGET, and answers with the seconds
the writing and the saving took."""
import time

import openpyxl

from openpyxl_peer import serve  # beside this file

rows_of = {}


def rows(source):
    if source not in rows_of:
        book = openpyxl.load_workbook(source, read_only=True)
        rows_of[source] = [list(r) for r in book.worksheets[0].iter_rows(values_only=True)]
        book.close()
    return rows_of[source]


def write(source, target):
    given = rows(source)
    start = time.perf_counter()
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("逐桩坐标表")
    for row in given:
        sheet.append(row)
    book.save(target)
    return time.perf_counter() - start


if __name__ == "__main__":
    serve(write)
