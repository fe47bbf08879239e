#!/usr/bin/env python3
"""Draws the pictures on the HUD's buttons and the upgrade cards: shapes back to front, each filled and
outlined in the HUD's navy (or plain, for a white mark on a coloured button), anti-aliased from their
signed distances. Writes assets/ui/NAME.png for each; rerun and commit them when a shape changes.

  ui_sprites.py [OUTDIR]
"""

import math
import os
import sys

from hand_sprite import OUTLINE, box, capsule, cover, write_png

STEEL = (223, 232, 242)
STEEL_DARK = (142, 163, 187)
GOLD = (255, 204, 34)
GOLD_DARK = (240, 168, 24)
WOOD = (200, 149, 95)
WOOD_DARK = (176, 124, 76)
WOOD_LIGHT = (226, 180, 122)
WHITE = (255, 255, 255)
SKY = (143, 214, 247)


def circle(p, c, r):
    return math.hypot(p[0] - c[0], p[1] - c[1]) - r


def ellipse(p, c, rx, ry, turn=0.0):
    """Near enough a signed distance for an ellipse this round (exact on its axes)."""
    x, y = p[0] - c[0], p[1] - c[1]
    ca, sa = math.cos(turn), math.sin(turn)
    x, y = ca * x + sa * y, -sa * x + ca * y
    k = math.hypot(x / rx, y / ry)
    return (k - 1) * min(rx, ry)


def polygon(p, points):
    """Signed distance to a closed polygon."""
    d = min((p[0] - x) ** 2 + (p[1] - y) ** 2 for x, y in points)
    inside = False
    for i, (ax, ay) in enumerate(points):
        bx, by = points[i - 1]
        ex, ey = bx - ax, by - ay
        wx, wy = p[0] - ax, p[1] - ay
        t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
        d = min(d, (wx - ex * t) ** 2 + (wy - ey * t) ** 2)
        if (ay > p[1]) != (by > p[1]) and p[0] < ax + (p[1] - ay) * ex / ey:
            inside = not inside
    return -math.sqrt(d) if inside else math.sqrt(d)


def stripes(p, direction, period, width):
    """Parallel bands across the picture, `width` wide every `period` along `direction`."""
    t = p[0] * direction[0] + p[1] * direction[1]
    return abs(t % period - period / 2) - width / 2


def turned(p, centre, degrees):
    a = math.radians(degrees)
    x, y = p[0] - centre[0], p[1] - centre[1]
    return (centre[0] + math.cos(a) * x + math.sin(a) * y, centre[1] - math.sin(a) * x + math.cos(a) * y)


# A picture: its size in pixels, its outline width, and its shapes back to front. A shape is
# (distance(p, s), colour[, outlined]); p is in pixels, s the size. An outlined shape carries a navy
# edge of its own, so where it lies over another it shows as a crease.

def drill(p, s):
    """A drill bit, point down, tilted as if boring in: steel flutes under a gold chuck."""
    q = turned(p, (s / 2, s / 2), -28)

    def bit(p):
        return polygon(p, [(0.28 * s, 0.38 * s), (0.72 * s, 0.38 * s), (0.5 * s, 0.97 * s)])

    return [
        (lambda p: box(q, (0.5 * s, 0.14 * s), (0.1 * s, 0.12 * s), 5), STEEL_DARK, True),
        (lambda p: bit(q), STEEL, True),
        # The flutes wind round the bit: flat dark bands, inside its outline.
        (lambda p: max(stripes(q, (0.5, 0.87), 0.17 * s, 0.075 * s), bit(q) + 0.05 * s), STEEL_DARK, False),
        (lambda p: box(q, (0.5 * s, 0.32 * s), (0.25 * s, 0.08 * s), 10), GOLD, True),
        (lambda p: box(q, (0.42 * s, 0.3 * s), (0.13 * s, 0.024 * s), 3), (255, 236, 150), False),
    ]


def gear(p, s):
    """A cog of eight teeth round a hole, plain white for the navy button."""
    c = (s / 2, s / 2)

    def cog(p):
        a = math.atan2(p[1] - c[1], p[0] - c[0])
        step = 2 * math.pi / 8
        a = (a + step / 2) % step - step / 2
        r = math.hypot(p[0] - c[0], p[1] - c[1])
        tooth = box((c[0] + r * math.cos(a), c[1] + r * math.sin(a)), (c[0] + 0.38 * s, c[1]), (0.1 * s, 0.085 * s), 0.03 * s)
        return max(min(circle(p, c, 0.31 * s), tooth), -circle(p, c, 0.12 * s))

    return [(cog, WHITE, False)]


def fish(cx, cy, r, turn, body, fin):
    """A fish's shapes, its head toward `turn` (radians, 0 is right), `r` half its length."""
    ca, sa = math.cos(turn), math.sin(turn)

    def at(x, y):
        return (cx + ca * x - sa * y, cy + sa * x + ca * y)

    tail = [at(-0.75 * r, 0), at(-1.35 * r, -0.55 * r), at(-1.35 * r, 0.55 * r)]
    eye = at(0.45 * r, -0.12 * r)
    return [
        (lambda p: polygon(p, tail) - 0.08 * r, fin, True),
        (lambda p: ellipse(p, (cx, cy), r, 0.6 * r, turn), body, True),
        (lambda p: circle(p, eye, 0.2 * r), WHITE, False),
        (lambda p: circle(p, at(0.5 * r, -0.12 * r), 0.1 * r), OUTLINE, False),
    ]


def hold(p, s):
    """A wooden crate with two fish poking out of it."""
    front = (0.5 * s, 0.68 * s)

    def crate(p):
        return box(p, front, (0.36 * s, 0.23 * s), 12)

    return fish(0.36 * s, 0.33 * s, 0.22 * s, math.radians(-115), (255, 138, 61), (214, 92, 30)) + \
        fish(0.65 * s, 0.31 * s, 0.2 * s, math.radians(-65), (120, 205, 255), (40, 140, 210)) + [
        (crate, WOOD, True),
        # Planks: a dark seam between each, inside the outline.
        (lambda p: max(stripes(p, (0, 1), 0.15 * s, 0.025 * s), crate(p) + 0.05 * s), WOOD_DARK, False),
        (lambda p: box(p, (0.5 * s, 0.47 * s), (0.4 * s, 0.065 * s), 10), WOOD_LIGHT, True),
    ]


def speed(p, s):
    """The submarine going fast: a yellow hull with its tower and porthole, streaks left behind it."""
    streaks = [((0.05, 0.43), (0.2, 0.43)), ((0.02, 0.58), (0.16, 0.58)), ((0.08, 0.72), (0.22, 0.72))]
    return [
        (lambda p: min(capsule(p, (a[0] * s, a[1] * s), (b[0] * s, b[1] * s), 0.035 * s) for a, b in streaks), WHITE, True),
        (lambda p: box(p, (0.26 * s, 0.57 * s), (0.035 * s, 0.11 * s), 5), STEEL_DARK, True),
        (lambda p: box(p, (0.6 * s, 0.36 * s), (0.1 * s, 0.09 * s), 9), GOLD_DARK, True),
        (lambda p: ellipse(p, (0.58 * s, 0.57 * s), 0.31 * s, 0.19 * s), GOLD, True),
        (lambda p: circle(p, (0.7 * s, 0.55 * s), 0.075 * s), SKY, True),
        (lambda p: circle(p, (0.685 * s, 0.535 * s), 0.025 * s), WHITE, False),
    ]


def cross(p, s):
    """The close button's mark: two rounded strokes, white on the red button."""
    a, b = 0.27 * s, 0.73 * s
    return [(lambda p: min(capsule(p, (a, a), (b, b), 0.085 * s), capsule(p, (a, b), (b, a), 0.085 * s)), WHITE, False)]


def play(p, s):
    """A rounded triangle pointing right: play on."""
    corner = 0.07 * s
    return [(lambda p: polygon(p, [(0.36 * s, 0.27 * s), (0.36 * s, 0.73 * s), (0.76 * s, 0.5 * s)]) - corner, WHITE, False)]


def pointer(p, s):
    """The guide's arrow over a station: a chunky gold arrow pointing down, a highlight down its shaft."""
    head = [(0.14 * s, 0.5 * s), (0.86 * s, 0.5 * s), (0.5 * s, 0.9 * s)]
    return [
        (lambda p: min(box(p, (0.5 * s, 0.31 * s), (0.17 * s, 0.22 * s), 8), polygon(p, head) - 0.04 * s), GOLD, True),
        (lambda p: box(p, (0.44 * s, 0.3 * s), (0.045 * s, 0.15 * s), 4), (255, 236, 150), False),
    ]


def wedge(p, c, reach):
    """Inside where p lies to the right of c, within 50 degrees of level: clips the sound's waves."""
    return polygon(p, [c, (c[0] + reach, c[1] - 1.2 * reach), (c[0] + reach, c[1] + 1.2 * reach)])


def sound(p, s):
    """A speaker and two waves going out of it."""
    c = (0.42 * s, 0.5 * s)
    body = [(0.14 * s, 0.38 * s), (0.3 * s, 0.38 * s), (0.5 * s, 0.2 * s), (0.5 * s, 0.8 * s), (0.3 * s, 0.62 * s),
            (0.14 * s, 0.62 * s)]

    def waves(p):
        rings = min(abs(circle(p, c, r * s)) - 0.04 * s for r in (0.22, 0.38))
        return max(rings, wedge(p, c, 0.6 * s))

    return [(lambda p: polygon(p, body) - 0.03 * s, WHITE, False), (waves, WHITE, False)]


def music(p, s):
    """Two notes joined by a beam."""
    heads = [(0.3 * s, 0.74 * s), (0.7 * s, 0.66 * s)]

    def note(p):
        d = min(ellipse(p, h, 0.13 * s, 0.095 * s, math.radians(-20)) for h in heads)
        stems = min(box(p, (h[0] + 0.105 * s, h[1] - 0.27 * s), (0.035 * s, 0.28 * s), 2) for h in heads)
        beam = polygon(p, [(0.37 * s, 0.17 * s), (0.84 * s, 0.09 * s), (0.84 * s, 0.23 * s), (0.37 * s, 0.31 * s)])
        return min(d, stems, beam)

    return [(note, WHITE, False)]


def vibration(p, s):
    """A phone shaking: its frame and a zigzag either side."""
    def phone(p):
        frame = abs(box(p, (0.5 * s, 0.5 * s), (0.17 * s, 0.3 * s), 0.07 * s)) - 0.04 * s
        return min(frame, box(p, (0.5 * s, 0.71 * s), (0.05 * s, 0.02 * s), 2))

    def zigzags(p):
        d = 1e9
        for side in (-1, 1):
            x = 0.5 * s + side * 0.31 * s
            pts = [(x + side * (0.04 if i % 2 else -0.04) * s, (0.3 + 0.1 * i) * s) for i in range(5)]
            d = min(d, min(capsule(p, pts[i], pts[i + 1], 0.03 * s) for i in range(4)))
        return d

    return [(phone, WHITE, False), (zigzags, WHITE, False)]


def log(p, s):
    """A bar chart: three bars rising on a base line."""
    bars = [(0.3, 0.22), (0.5, 0.36), (0.7, 0.5)]
    return [(lambda p: min([box(p, (x * s, (0.74 - h / 2) * s), (0.075 * s, h / 2 * s), 0.03 * s) for x, h in bars]
                           + [box(p, (0.5 * s, 0.82 * s), (0.32 * s, 0.035 * s), 0.03 * s)]), WHITE, False)]


# name: (draw, size in pixels, outline width). Sizes are about the largest each is drawn at (on a
# 1080-wide screen); the sprites keep their mipmaps for the half-size draw at 540.
PICTURES = {
    "drill": (drill, 192, 7.0),
    "gear": (gear, 128, 0.0),
    "hold": (hold, 192, 7.0),
    "speed": (speed, 192, 7.0),
    "cross": (cross, 128, 0.0),
    "play": (play, 192, 0.0),
    "sound": (sound, 96, 0.0),
    "music": (music, 96, 0.0),
    "vibration": (vibration, 96, 0.0),
    "log": (log, 96, 0.0),
    "pointer": (pointer, 128, 7.0),
}


def render(draw, size, line):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            p = (x + 0.5, y + 0.5)
            rgb, alpha = [0.0, 0.0, 0.0], 0.0   # premultiplied
            for dist, colour, outlined in draw(p, size):
                d = dist(p)
                if d > 1:
                    continue
                paints = [(OUTLINE, cover(d)), (colour, cover(d + line))] if outlined and line else [(colour, cover(d))]
                for c, a in paints:
                    rgb = [a * ci + (1 - a) * r for ci, r in zip(c, rgb)]
                    alpha = a + (1 - a) * alpha
            row.append(tuple(round(c / alpha) if alpha else 0 for c in rgb) + (round(255 * alpha),))
        rows.append(row)
    return rows


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "ui")
    os.makedirs(out, exist_ok=True)
    for name, (draw, size, line) in PICTURES.items():
        path = os.path.join(out, name + ".png")
        write_png(path, render(draw, size, line), size)
        print(path)


if __name__ == "__main__":
    main()
