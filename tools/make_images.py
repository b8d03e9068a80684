#!/usr/bin/env python3
"""Draws Quillmark's icon and its two About-box pictures.

The program's motif: a white arrow pointer whose tip sits in the middle of red, green and blue rings.
Writes backends/win32/resources/quillmark.ico, image1.bmp and image2.bmp, and the same icon as PNG
files for the Linux edition's hicolor theme (backends/linux/qt/icons/<size>/quillmark.png). Needs only Python 3; the
output is the same on every run, so regenerated files only differ when the drawing changes.

    python3 tools/make_images.py
"""

import math
import struct
import zlib
from pathlib import Path

RESOURCES = Path(__file__).resolve().parent.parent / "backends" / "win32" / "resources"
THEME_ICONS = Path(__file__).resolve().parent.parent / "backends" / "linux" / "qt" / "icons"

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
# Large entries are stored as PNG to keep the file small; the small ones as bitmaps for old loaders.
PNG_ICON_SIZES = (128, 256)
SAMPLES_PER_AXIS = 4

RED = (0.86, 0.16, 0.16)
GREEN = (0.12, 0.63, 0.24)
BLUE = (0.16, 0.36, 0.86)
WHITE = (1.0, 1.0, 1.0)
BLACK = (0.0, 0.0, 0.0)
NAVY = (0.10, 0.14, 0.35)

# Ring bands as (inner radius, outer radius, colour), as fractions of the outermost radius.
RING_BANDS = ((0.77, 1.0, RED), (0.49, 0.70, GREEN), (0.22, 0.42, BLUE))

# The arrow pointer on a 12 x 19 grid, tip at the origin, pointing up and to the left.
ARROW_OUTLINE = ((0, 0), (0, 15.5), (3.8, 12), (6.6, 18.2), (9.2, 17), (6.5, 11), (11.3, 11))
ARROW_GRID_HEIGHT = 18.2

# A 5 x 7 pixel font with just the letters of the name.
GLYPHS = {
    "Q": (".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"),
    "U": ("#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."),
    "I": (".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."),
    "L": ("#....", "#....", "#....", "#....", "#....", "#....", "#####"),
    "M": ("#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"),
    "A": (".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"),
    "R": ("####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"),
    "K": ("#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"),
}


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def inside_polygon(px, py, points):
    inside = False
    for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
        if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
            inside = not inside
    return inside


class Rings:
    def __init__(self, cx, cy, radius):
        self.cx, self.cy, self.radius = cx, cy, radius

    def colour_at(self, x, y):
        r = math.hypot(x - self.cx, y - self.cy) / self.radius
        for inner, outer, colour in RING_BANDS:
            if inner <= r <= outer:
                return colour + (1.0,)
        return None


class Arrow:
    """The pointer, white with a black border drawn inside its outline."""

    def __init__(self, tip_x, tip_y, height, border):
        scale = height / ARROW_GRID_HEIGHT
        self.points = [(tip_x + gx * scale, tip_y + gy * scale) for gx, gy in ARROW_OUTLINE]
        self.border = border
        self.edges = list(zip(self.points, self.points[1:] + self.points[:1]))

    def colour_at(self, x, y):
        if not inside_polygon(x, y, self.points):
            return None
        edge = min(segment_distance(x, y, ax, ay, bx, by) for (ax, ay), (bx, by) in self.edges)
        return (BLACK if edge < self.border else WHITE) + (1.0,)


class Disc:
    def __init__(self, cx, cy, radius, colour, opacity):
        self.cx, self.cy, self.radius = cx, cy, radius
        self.rgba = colour + (opacity,)

    def colour_at(self, x, y):
        return self.rgba if math.hypot(x - self.cx, y - self.cy) <= self.radius else None


class Block:
    def __init__(self, left, top, right, bottom, colour):
        self.box = (left, top, right, bottom)
        self.rgba = colour + (1.0,)

    def colour_at(self, x, y):
        left, top, right, bottom = self.box
        return self.rgba if left <= x < right and top <= y < bottom else None


def motif(left, top, size):
    """Rings and pointer filling a square; the pointer's tip marks the rings' centre."""
    centre_x, centre_y = left + size * 0.40, top + size * 0.40
    border = max(size * 0.045, 0.9)
    return [
        Rings(centre_x, centre_y, size * 0.39),
        Arrow(centre_x, centre_y, size * 0.58, border),
    ]


def text_blocks(text, left, top, unit, colour):
    blocks = []
    for index, letter in enumerate(text):
        glyph_left = left + index * 6 * unit
        for row, line in enumerate(GLYPHS[letter]):
            for column, cell in enumerate(line):
                if cell == "#":
                    x, y = glyph_left + column * unit, top + row * unit
                    blocks.append(Block(x, y, x + unit, y + unit, colour))
    return blocks


def render(width, height, layers, background=None):
    """Returns rows of (r, g, b, a) bytes, top row first, each pixel averaged over a grid of samples."""
    step = 1.0 / SAMPLES_PER_AXIS
    offsets = [(i + 0.5) * step for i in range(SAMPLES_PER_AXIS)]
    count = SAMPLES_PER_AXIS * SAMPLES_PER_AXIS
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            total = [0.0, 0.0, 0.0, 0.0]
            for oy in offsets:
                for ox in offsets:
                    sample = composite(px + ox, py + oy, layers, background)
                    alpha = sample[3]
                    for channel in range(3):
                        total[channel] += sample[channel] * alpha
                    total[3] += alpha
            row.append(to_bytes(total, count))
        rows.append(row)
    return rows


def composite(x, y, layers, background):
    """Later layers cover earlier ones; the result is straight (not premultiplied) RGBA."""
    r, g, b, a = background(x, y) + (1.0,) if background else (0.0, 0.0, 0.0, 0.0)
    for layer in layers:
        colour = layer.colour_at(x, y)
        if colour is None:
            continue
        cr, cg, cb, ca = colour
        out_a = ca + a * (1.0 - ca)
        if out_a > 0.0:
            r = (cr * ca + r * a * (1.0 - ca)) / out_a
            g = (cg * ca + g * a * (1.0 - ca)) / out_a
            b = (cb * ca + b * a * (1.0 - ca)) / out_a
        a = out_a
    return (r, g, b, a)


def to_bytes(premultiplied_total, count):
    alpha = premultiplied_total[3]
    if alpha <= 0.0:
        return (0, 0, 0, 0)
    channels = [round(255 * premultiplied_total[c] / alpha) for c in range(3)]
    return tuple(max(0, min(255, v)) for v in channels) + (round(255 * alpha / count),)


def png_bytes(rows):
    height, width = len(rows), len(rows[0])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(channel for pixel in row for channel in pixel) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def icon_bitmap_bytes(rows):
    """An icon entry as a 32-bit bitmap: double height, colour rows bottom-up, then the AND mask."""
    height, width = len(rows), len(rows[0])
    mask_stride = (width + 31) // 32 * 4
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(mask_stride)
        for x, pixel in enumerate(row):
            if pixel[3] < 128:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return header + colour + bytes(mask)


def ico_bytes(entries):
    """entries: (size, image bytes) pairs."""
    directory = struct.pack("<HHH", 0, 1, len(entries))
    offset = len(directory) + 16 * len(entries)
    images = b""
    for size, data in entries:
        side = 0 if size >= 256 else size
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset + len(images))
        images += data
    return directory + images


def bmp24_bytes(rows):
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) // 4 * 4
    pixels = b""
    for row in reversed(rows):
        line = b"".join(bytes((b, g, r)) for (r, g, b, _a) in row)
        pixels += line + b"\x00" * (stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return file_header + info + pixels


def icon_rows():
    return {size: render(size, size, motif(0, 0, size)) for size in ICON_SIZES}


def make_icon(rows_by_size):
    entries = []
    for size, rows in rows_by_size.items():
        entries.append((size, png_bytes(rows) if size in PNG_ICON_SIZES else icon_bitmap_bytes(rows)))
    return ico_bytes(entries)


def make_illustration():
    """184 x 161: the motif on a pale background, with dots where the pointer came from."""
    width, height = 184, 161

    def background(_x, y):
        t = y / height
        return (1.0 - 0.08 * t, 0.99 - 0.03 * t, 0.94 + 0.05 * t)

    layers = [Disc(10 + i * 11, 154 - i * 8, 2 + i * 0.7, NAVY, 0.25 + 0.12 * i) for i in range(4)]
    layers += motif(34, 8, 150)
    return bmp24_bytes(render(width, height, layers, background))


def make_banner():
    """200 x 35: a small motif, the name in a pixel font, and a stripe of each ring colour."""
    width, height = 200, 35

    def background(_x, y):
        t = y / height
        return (0.97 - 0.05 * t, 0.98 - 0.04 * t, 1.0)

    layers = [Block(0, top, width, top + 2, colour) for top, colour in ((0, RED), (2, GREEN), (4, BLUE))]
    layers += [Block(0, height - 6 + top, width, height - 4 + top, colour)
               for top, colour in ((0, BLUE), (2, GREEN), (4, RED))]
    layers += motif(3, 6, 25)
    layers += text_blocks("QUILLMARK", 38, 8, 3, NAVY)
    return bmp24_bytes(render(width, height, layers, background))


def main():
    RESOURCES.mkdir(parents=True, exist_ok=True)
    rows_by_size = icon_rows()
    for size, rows in rows_by_size.items():
        folder = THEME_ICONS / f"{size}x{size}"
        folder.mkdir(parents=True, exist_ok=True)
        (folder / "quillmark.png").write_bytes(png_bytes(rows))
    outputs = {
        "quillmark.ico": make_icon(rows_by_size),
        "image1.bmp": make_illustration(),
        "image2.bmp": make_banner(),
    }
    for name, data in outputs.items():
        (RESOURCES / name).write_bytes(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
