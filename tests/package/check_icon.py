#!/usr/bin/python3
"""Checks that an icon file is what a desktop menu can show.

    check_icon.py FILE.png SIZE   a whole PNG: signature, every chunk's CRC, a
                                  SIZE x SIZE header, image data that inflates to
                                  exactly the rows the header announces, and
                                  a picture: several colours, some pixels opaque
    check_icon.py FILE.svg        an SVG document with a square view box

Prints what is wrong and exits 1.
"""
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

SVG = "{http://www.w3.org/2000/svg}"


def fail(path, why):
    print(f"{path}: {why}", file=sys.stderr)
    sys.exit(1)


def check_png(path, size):
    data = open(path, "rb").read()
    if not data.startswith(b"\x89PNG\r\n\x1a\n"):
        fail(path, "not a PNG file")
    pos, chunks = 8, []
    while pos < len(data):
        if pos + 12 > len(data):
            fail(path, "truncated chunk")
        length, kind = struct.unpack(">I4s", data[pos : pos + 8])
        body = data[pos + 8 : pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length : pos + 12 + length])
        if len(body) != length or zlib.crc32(kind + body) != crc:
            fail(path, f"chunk {kind!r} damaged")
        chunks.append((kind, body))
        pos += 12 + length
    if not chunks or chunks[0][0] != b"IHDR" or chunks[-1][0] != b"IEND":
        fail(path, "chunks not in IHDR ... IEND order")
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    if (width, height) != (size, size):
        fail(path, f"{width}x{height}, not {size}x{size}")
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(colour)
    if channels is None or depth != 8 or interlace != 0:
        fail(path, f"colour type {colour}, depth {depth}, interlace {interlace}: not plain 8-bit")
    pixels = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    stride = 1 + width * channels
    if len(pixels) != height * stride:
        fail(path, f"image data of {len(pixels)} bytes, not {height * stride}")
    image = unfilter(pixels, height, stride, channels)
    colours = {bytes(image[i : i + channels]) for i in range(0, len(image), channels)}
    if len(colours) < 3:
        fail(path, f"the picture has {len(colours)} colour(s): blank")
    if channels in (2, 4) and max(image[channels - 1 :: channels]) < 255:
        fail(path, "no pixel is opaque")


def unfilter(data, height, stride, bpp):
    """The raw bytes of the picture from its filtered rows (the five PNG filters)."""
    out, prior = bytearray(), bytearray(stride - 1)
    for r in range(height):
        kind, row = data[r * stride], bytearray(data[r * stride + 1 : (r + 1) * stride])
        for i in range(len(row)):
            a = row[i - bpp] if i >= bpp else 0
            b = prior[i]
            c = prior[i - bpp] if i >= bpp else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                row[i] = (row[i] + pred) & 255
            elif kind != 0:
                raise ValueError(f"row {r}: unknown filter {kind}")
        out += row
        prior = row
    return out

def check_svg(path):
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as e:
        fail(path, f"not well-formed XML: {e}")
    if root.tag != SVG + "svg":
        fail(path, f"root element {root.tag}, not an SVG document")
    box = root.get("viewBox", "").replace(",", " ").split()
    if len(box) != 4:
        fail(path, "no view box")
    _, _, w, h = map(float, box)
    if w <= 0 or w != h:
        fail(path, f"view box {w} x {h} is not square")
    if not any(el.tag in (SVG + "path", SVG + "rect") for el in root.iter()):
        fail(path, "draws nothing")


if __name__ == "__main__":
    try:
        open(sys.argv[1], "rb").close()
    except OSError as e:
        fail(sys.argv[1], e.strerror)
    if sys.argv[1].endswith(".svg"):
        check_svg(sys.argv[1])
    else:
        check_png(sys.argv[1], int(sys.argv[2]))
