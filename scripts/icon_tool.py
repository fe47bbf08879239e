#!/usr/bin/env python3
"""The icons' pictures, read back: checks them, and frames each fish to fill its icon.

  icon_tool.py check DIR [NAME ...]     each icon 256 x 256 RGBA, the fish in the middle over a clear
                                        backdrop; exit 1 naming each fault
  icon_tool.py frame SCENE WALK DIR     rewrites the walk's camera stops from the icons in DIR so that each
                                        fish sits in the middle and its longer side spans ICON_FILL; exit 3
                                        while a fish still touched an edge (shoot again and frame again)
"""

import json
import math
import os
import re
import struct
import sys
import zlib

ICON = 256
ICON_FILL = 0.84   # the share of the icon the fish's longer side spans once framed


def read_png(path):
    """(width, height, rows of RGBA bytes) of an 8-bit RGBA PNG."""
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


def coverage(rows):
    """The box (x0, y0, x1, y1) of the pixels that are not clear, or None."""
    xs, ys = [], []
    for y, row in enumerate(rows):
        hit = [x for x in range(len(row) // 4) if row[x * 4 + 3] > 8]
        if hit:
            xs += [hit[0], hit[-1]]
            ys.append(y)
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1) if xs else None


def check(folder, names):
    names = names or sorted(n for n in os.listdir(folder) if n.endswith("_.png"))
    faults = []
    for name in names:
        try:
            w, h, rows = read_png(os.path.join(folder, name))
        except (OSError, ValueError, zlib.error) as e:
            faults.append("%s: %s" % (name, e))
            continue
        if (w, h) != (ICON, ICON):
            faults.append("%s: %d x %d, not %d x %d" % (name, w, h, ICON, ICON))
            continue
        middle = sum(1 for y in range(96, 160, 4) for x in range(96, 160, 4) if rows[y][x * 4 + 3] > 200)
        if middle < 32:
            faults.append("%s: the middle is blank (%d opaque samples of 256)" % (name, middle))
        if rows[2][2 * 4 + 3] != 0:
            faults.append("%s: the corner is not clear" % name)
    for f in faults:
        print(f, file=sys.stderr)
    return 1 if faults or not names else 0


def frame(scene_path, walk_path, folder):
    with open(scene_path, encoding="utf-8") as f:
        scene = json.load(f)
    cam = next(o for o in scene["objects"] if o["name"] == "IconCamera")
    fov = next(c for c in cam["components"] if c["type"] == "Camera")["fieldOfView"]
    with open(walk_path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    touching = []
    for i, line in enumerate(lines):
        stop = re.match(r"teleport /IconCamera (\S+) (\S+) (\S+)$", line)
        if not stop:
            continue
        name = re.search(r'gotIconName == "(.*)"', lines[i + 2]).group(1)
        x, y, z = (float(v) for v in stop.groups())
        _, _, rows = read_png(os.path.join(folder, name + "_.png"))
        box = coverage(rows)
        if box is None:
            continue
        x0, y0, x1, y1 = box
        if x0 == 0 or y0 == 0 or x1 == ICON or y1 == ICON:
            touching.append(name)
            z *= 1.5  # cut off: step back and look again
        else:
            # One pixel at the fish's depth, then the fish's middle into the icon's and its size to the fill.
            pixel = 2 * -z * math.tan(math.radians(fov / 2)) / ICON
            x += ((x0 + x1) / 2 - ICON / 2) * pixel
            y -= ((y0 + y1) / 2 - ICON / 2) * pixel
            z *= max(x1 - x0, y1 - y0) / (ICON * ICON_FILL)
        lines[i] = "teleport /IconCamera %.4f %.4f %.4f" % (x, y, z)
    with open(walk_path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    if touching:
        print("still cut off: " + ", ".join(touching), file=sys.stderr)
    return 3 if touching else 0


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "check":
        sys.exit(check(sys.argv[2], sys.argv[3:]))
    if len(sys.argv) == 5 and sys.argv[1] == "frame":
        sys.exit(frame(*sys.argv[2:]))
    sys.exit(__doc__)
