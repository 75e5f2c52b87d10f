#!/usr/bin/env python3
"""Draws the search box's icons (16 x 16 PNG, anti-aliased) into this folder.

Run it again after changing a shape; the PNG files are committed beside it."""
import math
import os
import struct
import zlib

SIZE = 16
SUB = 4  # samples per pixel side


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def in_triangle(px, py, a, b, c):
    def side(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])
    d1, d2, d3 = side((px, py), a, b), side((px, py), b, c), side((px, py), c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def magnifier(x, y):
    ring = abs(math.hypot(x - 6.5, y - 6.5) - 4.3) <= 0.9
    handle = seg_dist(x, y, 9.8, 9.8, 14.2, 14.2) <= 1.3
    return ring or handle


def cross(x, y):
    return seg_dist(x, y, 4, 4, 12, 12) <= 1.1 or seg_dist(x, y, 12, 4, 4, 12) <= 1.1


def down(x, y):
    return in_triangle(x, y, (3, 5), (13, 5), (8, 11.5))


def up(x, y):
    return in_triangle(x, y, (3, 11), (13, 11), (8, 4.5))


def render(shape, rgb):
    rows = []
    for py in range(SIZE):
        row = bytearray([0])  # filter type none
        for px in range(SIZE):
            hits = 0
            for sy in range(SUB):
                for sx in range(SUB):
                    if shape(px + (sx + 0.5) / SUB, py + (sy + 0.5) / SUB):
                        hits += 1
            row += bytes(rgb) + bytes([round(255 * hits / (SUB * SUB))])
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9))
            + chunk(b"IEND", b""))


ICONS = {
    "black_magnifying_glass.png": (magnifier, (0, 0, 0)),
    "black_x.png": (cross, (0, 0, 0)),
    "red_x.png": (cross, (200, 0, 0)),
    "black_next.png": (down, (0, 0, 0)),
    "black_previous.png": (up, (0, 0, 0)),
}

if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, (shape, rgb) in ICONS.items():
        with open(os.path.join(here, name), "wb") as f:
            f.write(png(render(shape, rgb)))
