"""The peer of the stake workbook benchmark: openpyxl's write-only mode writing the
rows of a stake list's workbook. Reads lines "SOURCE TARGET" on standard input; for
each, takes the rows of the first sheet of SOURCE (read once, untimed), then writes
them into a new write-only workbook saved as TARGET, and answers with the seconds
the writing and the saving took."""
import sys
import time

import openpyxl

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


def main():
    print("ready", flush=True)
    for line in sys.stdin:
        source, target = line.rstrip("\n").split(" ", 1)
        print(repr(write(source, target)), flush=True)


if __name__ == "__main__":
    main()
