#!/usr/bin/env python3
"""Draws the first-time guide's hand: a white glove pointing up, outlined in the HUD's navy, its
fingertip at TIP. Writes assets/ui/hand.png (256 x 256 RGBA); rerun and commit it when the shape changes.

  hand_sprite.py [OUT]
"""

import math
import os
import struct
import sys
import zlib

SIZE = 256
TIP = (0.34, 0.06)          # the fingertip, as a share of the picture (x right, y down): the touch point
FILL = (255, 255, 255)
SHADE = (214, 226, 240)     # the palm's lower edge and the folded fingers' creases
OUTLINE = (18, 48, 90)      # the HUD's navy
LINE = 9.0                  # outline width, pixels


def capsule(p, a, b, r):
    """Signed distance from p to a capsule from a to b of radius r."""
    (px, py), (ax, ay), (bx, by) = p, a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy or 1)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy) - r


def box(p, c, half, r):
    """Signed distance to a rounded box centred at c."""
    qx = abs(p[0] - c[0]) - half[0] + r
    qy = abs(p[1] - c[1]) - half[1] + r
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def hand(p):
    """(distance to the glove's outside, distance to the nearest crease between its parts) at pixel p."""
    s = SIZE
    tip = (TIP[0] * s, TIP[1] * s)
    finger = capsule(p, (tip[0], tip[1] + 27), (tip[0], 0.55 * s), 27)
    knuckles = [((0.53, 0.51), (0.53, 0.57), 23), ((0.67, 0.54), (0.67, 0.60), 22), ((0.80, 0.58), (0.80, 0.64), 19)]
    folded = [capsule(p, (a[0] * s, a[1] * s), (b[0] * s, b[1] * s), r) for a, b, r in knuckles]
    palm = box(p, (0.57 * s, 0.75 * s), (0.28 * s, 0.17 * s), 46)
    thumb = capsule(p, (0.15 * s, 0.57 * s), (0.33 * s, 0.76 * s), 25)
    # Back to front: each part's edge shows as a crease where it lies over a part behind it.
    layers = [palm] + folded + [thumb, finger]
    outside = min(layers)
    crease = 1e9
    for i in range(1, len(layers)):
        if min(layers[:i]) < -LINE / 2:
            crease = min(crease, abs(layers[i]))
    return outside, crease


def cover(d, width=1.0):
    """The share of a pixel inside a shape at signed distance d, anti-aliased over a pixel."""
    return max(0.0, min(1.0, 0.5 - d / width))


def pixel(x, y):
    p = (x + 0.5, y + 0.5)
    outside, crease = hand(p)
    body = cover(outside)
    line = cover(outside + LINE) if body > 0 else 0.0   # inside the glove by more than the line: fill
    inner = 1 - cover(crease - 3.0)                     # 0 on a crease, 1 elsewhere
    lower = max(0.0, min(1.0, (p[1] - 0.78 * SIZE) / (0.12 * SIZE)))   # the palm shades toward its base
    fill = tuple(round(f + (s - f) * lower) for f, s in zip(FILL, SHADE))
    k = line * inner
    rgb = tuple(round(o + (f - o) * k) for o, f in zip(OUTLINE, fill))
    return rgb + (round(255 * body),)


def write_png(path, rows, size=SIZE):
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "ui", "hand.png")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    write_png(out, [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)])
    print(out)


if __name__ == "__main__":
    main()
