#!/usr/bin/env python3
"""Draws the screen images (icons and status marks) as PNG files beside this
script: simple shapes (discs, rings, thick strokes, rounded boxes) with 4 x 4
supersampled edges. Standard library only. Run it again after changing a
shape; the PNG files are kept in the repository."""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = 4


def colour(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4)) + (255,)


WHITE = colour("#FFFFFF")
GREEN = colour("#2E7D32")
RED = colour("#C62828")
BLUE = colour("#1D4ED8")
LIGHT = colour("#E6EDFB")


# Shapes: each answers whether a point lies inside.
def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width, around=None, spread=180):
    """A ring; with `around` (degrees, 0 = up, clockwise) only the arc within `spread` of it."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > width / 2:
            return False
        if around is None:
            return True
        angle = math.degrees(math.atan2(x - cx, cy - y))
        return abs((angle - around + 180) % 360 - 180) <= spread
    return inside


def stroke(points, width):
    """A polyline with round ends and joints."""
    segments = list(zip(points, points[1:]))
    half = width / 2

    def inside(x, y):
        for (ax, ay), (bx, by) in segments:
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
            if (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= half * half:
                return True
        return False
    return inside


def box(x0, y0, x1, y1, r=0):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def draw(size, layers):
    """layers: (shape, rgba) painted in order, later ones on top."""
    rows = []
    step = 1.0 / SAMPLES
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) * step
                    y = py + (sy + 0.5) * step
                    hit = None
                    for shape, rgba in layers:
                        if shape(x, y):
                            hit = rgba
                    if hit:
                        r += hit[0]
                        g += hit[1]
                        b += hit[2]
                        a += hit[3]
            n = SAMPLES * SAMPLES
            # Colour averaged over the covered samples only, alpha over all.
            covered = a / 255.0
            if covered > 0:
                row += bytes((round(r / covered), round(g / covered), round(b / covered), round(a / n)))
            else:
                row += bytes((0, 0, 0, 0))
        rows.append(bytes(row))
    return rows


def write_png(name, size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + row for row in rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(png)
    print("wrote", name)


def main():
    # A drop-down's arrow, white so that the screen's colour tints it.
    write_png("chevron_down.png", 96, draw(96, [(stroke([(22, 36), (48, 62), (74, 36)], 12), WHITE)]))

    s = 256
    c = s / 2
    write_png("mark_ok.png", s, draw(s, [
        (disc(c, c, 126), GREEN),
        (stroke([(74, 134), (110, 170), (184, 96)], 26), WHITE)]))
    write_png("mark_error.png", s, draw(s, [
        (disc(c, c, 126), RED),
        (stroke([(88, 88), (168, 168)], 26), WHITE),
        (stroke([(168, 88), (88, 168)], 26), WHITE)]))
    write_png("mark_maintenance.png", s, draw(s, [
        (disc(c, c, 126), BLUE),
        (ring(c, c, 74, 18), WHITE),
        (stroke([(c, c), (c, 84)], 16), WHITE),
        (stroke([(c, c), (162, 146)], 16), WHITE)]))
    write_png("mark_network.png", s, draw(s, [
        (disc(c, c, 126), RED),
        (ring(c, 176, 96, 16, around=0, spread=42), WHITE),
        (ring(c, 176, 62, 16, around=0, spread=42), WHITE),
        (disc(c, 168, 14), WHITE),
        (stroke([(70, 70), (186, 186)], 16), WHITE)]))
    write_png("camera_button.png", s, draw(s, [
        (disc(c, c, 126), LIGHT),
        (box(98, 70, 158, 100, 8), BLUE),
        (box(58, 88, 198, 186, 18), BLUE),
        (disc(c, 138, 34), LIGHT),
        (disc(c, 138, 22), BLUE)]))


if __name__ == "__main__":
    main()
