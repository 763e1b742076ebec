#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the program's pictures: 16-colour BMP files in res/, and the program icons for the
desktop as PNG files in res/icons/<size>x<size>/.

Run by hand after changing a picture: python3 res/tools/draw_pictures.py [FOLDER]
(FOLDER instead of res/, to compare a fresh drawing with the files in res/).
Every picture uses the standard 16-colour palette. The button glyphs and the ear picture are
transparent where their bottom-left pixel's colour (silver) is; the program icons are
transparent where they are fuchsia, a colour none of them draws with.
"""

import os
import struct
import sys
import zlib

# The standard 16-colour palette in its usual order, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (128, 128, 128),
    (192, 192, 192), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]

# One letter per palette entry for the drawings below; ' ' is fuchsia, the icons' transparency.
LETTERS = {
    'K': 0, 'm': 1, 'g': 2, 'o': 3, 'n': 4, 'p': 5, 't': 6, 'G': 7,
    '.': 8, 'r': 9, 'l': 10, 'y': 11, 'b': 12, ' ': 13, 'a': 14, 'w': 15,
}
BLACK, GREEN, SILVER, WHITE, FUCHSIA = 0, 2, 8, 15, 13

CELL = 24

# The ear, facing right towards the waves: columns 1 to 8, rows 4 to 18 of a strip cell.
EAR = [
    "..KKKK..",
    ".K....K.",
    "K..GGG.K",
    "K.G...GK",
    "K.G.KK.K",
    "K.GK.GKK",
    "K.GKGGGK",
    "K..GKKGK",
    ".K..G.GK",
    ".K..G.K.",
    "..K..GK.",
    "..K..K..",
    "..K..K..",
    "..K..K..",
    "...KK...",
]
EAR_LEFT, EAR_TOP = 1, 4

# An arc's column offsets from its middle column, for its rows 0 to 10 (cell rows 7 to 17).
ARC_TOP = 7
ARC_SHAPE = [2, 1, 1, 0, 0, 0, 0, 0, 1, 1, 2]
# Middle column of every arc in each strip cell: one pixel further left in each next cell.
STRIP_ARCS = [[9, 13, 17, 21], [12, 16, 20], [11, 15, 19], [10, 14, 18, 22]]

# The connector of the Connect button: left block's first column and the white gap's width,
# for the cells up, disabled, pressed and down.
CONNECT_STATES = [(3, 4), (4, 2), (5, 0), (5, 0)]


class Canvas:
    def __init__(self, width, height, fill):
        self.width, self.height = width, height
        self.pixels = [[fill] * width for _ in range(height)]

    def set(self, x, y, colour, clip=None):
        left, right = clip if clip else (0, self.width - 1)
        if left <= x <= right and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, colour)

    def draw(self, rows, left, top):
        for dy, row in enumerate(rows):
            for dx, letter in enumerate(row):
                self.set(left + dx, top + dy, LETTERS[letter])


def draw_ear_and_arcs(canvas, cell_left, arcs, shift):
    """Draws the ear and the arcs of one cell, moved up and left by shift, clipped to the cell."""
    canvas.draw(EAR, cell_left + EAR_LEFT - shift, EAR_TOP - shift)
    clip = (cell_left, cell_left + CELL - 1)
    for middle in arcs:
        for dy, dx in enumerate(ARC_SHAPE):
            canvas.set(cell_left + middle + dx - shift, ARC_TOP + dy - shift, BLACK, clip)


def ani_strip():
    canvas = Canvas(CELL * len(STRIP_ARCS), CELL, SILVER)
    for k, arcs in enumerate(STRIP_ARCS):
        draw_ear_and_arcs(canvas, CELL * k, arcs, 0)
    return canvas


def listen_glyph():
    canvas = Canvas(CELL, CELL, SILVER)
    draw_ear_and_arcs(canvas, 0, STRIP_ARCS[2], 1)
    return canvas


def connect_glyph():
    canvas = Canvas(CELL * len(CONNECT_STATES), CELL, SILVER)
    for k, (block_left, gap) in enumerate(CONNECT_STATES):
        x0 = CELL * k
        left_block = (x0 + block_left, x0 + block_left + 6)
        right_block = (left_block[1] + 1 + gap, left_block[1] + 7 + gap)
        canvas.rect(x0, 11, left_block[0] - 1, 12, BLACK)
        canvas.rect(right_block[1] + 1, 11, x0 + CELL - 1, 12, BLACK)
        for x_left, x_right in (left_block, right_block):
            canvas.rect(x_left, 6, x_right, 17, BLACK)
            canvas.rect(x_left + 1, 7, x_right - 1, 16, GREEN)
            canvas.rect(x_left + 1, 7, x_right - 1, 7, LETTERS['l'])
            canvas.rect(x_left + 1, 7, x_left + 1, 16, LETTERS['l'])
        if gap:
            canvas.rect(left_block[1] + 1, 7, right_block[0] - 1, 16, WHITE)
    return canvas


# The program icons are drawn on a grid of 32 x 32 units, one unit a pixel of the BMP icons; the
# PNG icons for the desktop draw the same shapes at other sizes, one sample per pixel.
ICON = 32
ICON_SIZES = [16, 32, 48, 64, 128, 256]


def rect_shape(x0, y0, x1, y1):
    """The grid cells from column x0 to x1 and row y0 to y1."""
    return lambda px, py: x0 <= px < x1 + 1 and y0 <= py < y1 + 1


def polygon_shape(points):
    """The inside of the polygon (even-odd rule)."""
    def inside(px, py):
        result = False
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
                result = not result
        return result
    return inside


def disc_shape(cx, cy, radius):
    return lambda px, py: (px - cx) ** 2 + (py - cy) ** 2 <= radius ** 2


class IconCanvas(Canvas):
    """An icon of size x size pixels, transparent; shapes and fills speak in grid units."""

    def __init__(self, size):
        super().__init__(size, size, FUCHSIA)
        self.unit = ICON / size
        # Outlines are one grid unit wide.
        self.outline = 1.0

    def covers(self, inside, px, py):
        return 0 <= px < ICON and 0 <= py < ICON and inside(px, py)

    def shape(self, inside, fill, outline=BLACK):
        """Paints a shape: the pixels within one outline width of its edge in the outline
        colour, the others by fill(px, py) at their centre."""
        steps = ((-self.outline, 0), (self.outline, 0), (0, -self.outline), (0, self.outline))
        for y in range(self.height):
            for x in range(self.width):
                px, py = (x + 0.5) * self.unit, (y + 0.5) * self.unit
                if not self.covers(inside, px, py):
                    continue
                edge = any(not self.covers(inside, px + dx, py + dy) for dx, dy in steps)
                self.set(x, y, outline if edge and outline is not None else fill(px, py))


def colour(letter):
    return lambda px, py: LETTERS[letter]


def fendrake_icon(size=ICON):
    canvas = IconCanvas(size)
    # the building: steps, walls, columns, beam and gable
    canvas.shape(rect_shape(1, 27, 30, 30), lambda px, py: LETTERS['.' if int(py) % 2 else 'G'])
    canvas.shape(rect_shape(3, 13, 28, 27), colour('G'))
    for left in (4, 9, 19, 24):
        canvas.shape(rect_shape(left, 14, left + 3, 27),
                     lambda px, py, left=left: LETTERS['w' if int(px) == left + 1 else '.'])
    canvas.shape(rect_shape(2, 10, 29, 13), colour('.'))
    canvas.shape(polygon_shape([(2, 11), (30, 11), (16, 3)]), colour('G'))
    # the column with the torch in front of it
    canvas.shape(rect_shape(11, 29, 20, 31), colour('.'))
    canvas.shape(rect_shape(13, 18, 18, 29), lambda px, py: LETTERS['w' if int(px) == 14 else '.'])
    canvas.shape(rect_shape(12, 16, 19, 18), colour('.'))
    canvas.shape(polygon_shape([(11, 10), (21, 10), (17.5, 17), (14.5, 17)]),
                 lambda px, py: LETTERS['m' if int(py) == 12 else 'o'])
    canvas.shape(polygon_shape([(16, 0), (21.5, 6), (21, 10), (11, 10), (10.5, 6), (14, 4)]),
                 colour('r'), LETTERS['m'])
    canvas.shape(polygon_shape([(16.5, 2.5), (19.5, 7), (19, 10), (13, 10), (12.5, 7)]),
                 colour('y'), None)
    canvas.shape(polygon_shape([(16, 6), (17.5, 8.5), (17, 10), (15, 10), (14.5, 8.5)]),
                 colour('w'), None)
    return canvas


def ombrelin_icon(size=ICON):
    canvas = IconCanvas(size)

    def disc(px, py):
        # light falls on the upper left rim
        rim = (px - 16) ** 2 + (py - 16) ** 2 >= 11 ** 2 and px + py < 21
        return LETTERS['a' if rim else 't']

    canvas.shape(disc_shape(16, 16, 14), disc)
    # the cable, four wires side by side from upper left to lower right, reaching past the disc
    wires = 'rwlb'
    rim = disc_shape(16, 16, 16)
    canvas.shape(lambda px, py: rim(px, py) and abs(px - py) <= 5,
                 lambda px, py: LETTERS[wires[int((px - py + 4) * 4 // 9)]])
    canvas.shape(polygon_shape([(21, 1), (10, 16), (16, 16), (9, 31), (24, 13), (18, 13),
                                (27, 1)]), colour('y'))
    return canvas


def write_bmp(path, canvas):
    """Writes a 4-bit, uncompressed, bottom-up BMP with the standard palette."""
    row_bytes = (canvas.width * 4 + 31) // 32 * 4
    image = bytearray()
    for row in reversed(canvas.pixels):
        packed = bytearray(row_bytes)
        for x, index in enumerate(row):
            packed[x // 2] |= index << 4 if x % 2 == 0 else index
        image += packed
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)
    info = struct.pack('<IiiHHIIiiII', 40, canvas.width, canvas.height, 1, 4, 0, len(image),
                       0, 0, 0, 0)
    offset = 14 + len(info) + len(palette)
    header = struct.pack('<2sIHHI', b'BM', offset + len(image), 0, 0, offset)
    with open(path, 'wb') as file:
        file.write(header + info + palette + image)


def png_chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))


def stored_zlib(data):
    """A zlib stream of uncompressed blocks: the same bytes whichever zlib the machine has."""
    stream = bytearray(b'\x78\x01')
    for start in range(0, len(data), 0xFFFF):
        block = data[start:start + 0xFFFF]
        last = start + 0xFFFF >= len(data)
        stream += struct.pack('<BHH', last, len(block), len(block) ^ 0xFFFF) + block
    return bytes(stream + struct.pack('>I', zlib.adler32(data)))


def write_png(path, canvas):
    """Writes a 4-bit PNG with the standard palette, fuchsia transparent."""
    rows = bytearray()
    for row in canvas.pixels:
        packed = bytearray((canvas.width + 1) // 2)
        for x, index in enumerate(row):
            packed[x // 2] |= index << 4 if x % 2 == 0 else index
        rows += b'\x00' + packed
    header = struct.pack('>IIBBBBB', canvas.width, canvas.height, 4, 3, 0, 0, 0)
    palette = b''.join(struct.pack('BBB', *rgb) for rgb in PALETTE)
    alpha = bytes(0 if index == FUCHSIA else 255 for index in range(FUCHSIA + 1))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as file:
        file.write(b'\x89PNG\r\n\x1a\n' + png_chunk(b'IHDR', header) +
                   png_chunk(b'PLTE', palette) + png_chunk(b'tRNS', alpha) +
                   png_chunk(b'IDAT', stored_zlib(bytes(rows))) + png_chunk(b'IEND', b''))


def main():
    res = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else res
    os.makedirs(folder, exist_ok=True)
    glyph = listen_glyph()
    pictures = {
        'AniStrip.bmp': ani_strip(),
        'ListenGlyph.bmp': glyph,
        'AboutPicture.bmp': glyph,
        'ConnectGlyph.bmp': connect_glyph(),
        'FendrakeIcon.bmp': fendrake_icon(),
        'OmbrelinIcon.bmp': ombrelin_icon(),
    }
    for name, canvas in pictures.items():
        write_bmp(os.path.join(folder, name), canvas)
    for size in ICON_SIZES:
        for name, icon in (('Fendrake', fendrake_icon), ('Ombrelin', ombrelin_icon)):
            write_png(os.path.join(folder, 'icons', f'{size}x{size}', name + '.png'), icon(size))


if __name__ == '__main__':
    main()
