#!/usr/bin/env python3
"""Draws the program's icon: a white cross with a heartbeat line on a teal rounded square.

Writes src/program/resources/talvora.png (256 x 256, RGBA). Needs nothing beyond Python's standard library:
every pixel is sampled 4 x 4 times against the shapes, so the edges come out smooth.

    python3 tools/desenha_icone.py
"""

import math
import os
import struct
import zlib

SIZE = 256
SAMPLES = 4

TEAL_TOP = (0x16, 0x8F, 0x8C)
TEAL_BOTTOM = (0x0A, 0x5A, 0x62)
WHITE = (0xFF, 0xFF, 0xFF)
LINE = (0x0A, 0x5A, 0x62)

# The heartbeat line, in pixels; it stays on the white of the cross.
PULSE = [(54, 128), (94, 128), (107, 101), (125, 160), (141, 109), (153, 128), (202, 128)]
PULSE_HALF_WIDTH = 6.0


def rounded_box(x, y, left, top, right, bottom, radius):
    """True when (x, y) lies inside the box with rounded corners."""
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def near_pulse(x, y):
    for (ax, ay), (bx, by) in zip(PULSE, PULSE[1:]):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        px, py = ax + t * dx, ay + t * dy
        if (x - px) ** 2 + (y - py) ** 2 <= PULSE_HALF_WIDTH ** 2:
            return True
    return False


def colour_at(x, y):
    """The colour of one sample, or None outside the icon."""
    if not rounded_box(x, y, 8, 8, 248, 248, 48):
        return None
    if near_pulse(x, y):
        return LINE
    if rounded_box(x, y, 100, 42, 156, 214, 14) or rounded_box(x, y, 42, 100, 214, 156, 14):
        return WHITE
    t = (y - 8) / 240.0
    return tuple(round(a + (b - a) * t) for a, b in zip(TEAL_TOP, TEAL_BOTTOM))


def pixel(px, py):
    r = g = b = covered = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            c = colour_at(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
            if c is not None:
                r, g, b, covered = r + c[0], g + c[1], b + c[2], covered + 1
    if covered == 0:
        return (0, 0, 0, 0)
    return (r // covered, g // covered, b // covered, round(255 * covered / (SAMPLES * SAMPLES)))


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "program", "resources", "talvora.png")
    with open(os.path.normpath(target), "wb") as f:
        f.write(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
