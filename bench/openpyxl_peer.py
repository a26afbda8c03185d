"""The peer of the record workbook benchmark: openpyxl loading a record, changing
it and saving it, timed here so that neither the pipe nor the interpreter's start
counts. Reads lines "memory PATH" or "disk PATH" on standard input; for each, puts
the original bytes of PATH back (untimed), then loads the workbook, changes the
first parameter and the log, and saves it to memory or back to PATH. Answers each
line with the seconds that took."""
import io
import sys
import time

import openpyxl

originals = {}


def round_trip(mode, path):
    if path not in originals:
        with open(path, "rb") as f:
            originals[path] = f.read()
    with open(path, "wb") as f:
        f.write(originals[path])
    start = time.perf_counter()
    workbook = openpyxl.load_workbook(path)
    sheet = workbook.active
    sheet["B1"] = 1.5
    sheet["B1000"] = sheet["B1000"].value
    workbook.save(io.BytesIO() if mode == "memory" else path)
    return time.perf_counter() - start


def serve(timed):
    """Says "ready", then answers each line "A B" of standard input with the
    seconds timed(A, B) gives."""
    print("ready", flush=True)
    for line in sys.stdin:
        first, second = line.rstrip("\n").split(" ", 1)
        print(repr(timed(first, second)), flush=True)


if __name__ == "__main__":
    serve(round_trip)
