#!/usr/bin/env python3
"""Checks the icons in a folder: each a 256 x 256 RGBA PNG whose middle shows the item (opaque pixels)
over a clear backdrop (a transparent corner). Usage: icon_check.py DIR [NAME ...]; exit 1 on a fault."""

import os
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour = header[:4]
    if depth != 8 or colour != 6:
        raise ValueError("not 8-bit RGBA (bit depth %d, colour type %d)" % (depth, colour))
    raw, stride, rows, prev = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b, c = prev[i], prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, rows


def main():
    folder, names = sys.argv[1], sys.argv[2:]
    names = names or sorted(n for n in os.listdir(folder) if n.endswith("_.png"))
    faults = []
    for name in names:
        try:
            w, h, rows = read_png(os.path.join(folder, name))
        except (OSError, ValueError, zlib.error) as e:
            faults.append("%s: %s" % (name, e))
            continue
        if (w, h) != (256, 256):
            faults.append("%s: %d x %d, not 256 x 256" % (name, w, h))
            continue
        middle = sum(1 for y in range(96, 160, 4) for x in range(96, 160, 4) if rows[y][x * 4 + 3] > 200)
        if middle < 32:
            faults.append("%s: the middle is blank (%d opaque samples of 256)" % (name, middle))
        if rows[2][2 * 4 + 3] != 0:
            faults.append("%s: the corner is not clear" % name)
    for f in faults:
        print(f, file=sys.stderr)
    return 1 if faults or not names else 0


if __name__ == "__main__":
    sys.exit(main())
