#!/usr/bin/env python3
"""Draws the program's pictures and writes them into res/ as 16-colour BMP files.

Run by hand after changing a picture: python3 res/tools/draw_pictures.py
Every picture uses the standard 16-colour palette. The button glyphs and the ear picture are
transparent where their bottom-left pixel's colour (silver) is; the program icons are
transparent where they are fuchsia, a colour none of them draws with.
"""

import os
import struct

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


ICON = 32


def rect_mask(x0, y0, x1, y1):
    return {(x, y) for x in range(x0, x1 + 1) for y in range(y0, y1 + 1)}


def polygon_mask(points):
    """The pixels whose centres lie inside the polygon (even-odd rule)."""
    mask = set()
    for y in range(ICON):
        for x in range(ICON):
            px, py, inside = x + 0.5, y + 0.5, False
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
                    inside = not inside
            if inside:
                mask.add((x, y))
    return mask


def disc_mask(cx, cy, radius):
    return {(x, y) for x in range(ICON) for y in range(ICON)
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius ** 2}


def shape(canvas, mask, fill, outline=BLACK):
    """Paints a shape: its edge pixels in the outline colour, the rest by fill(x, y)."""
    for x, y in mask:
        edge = any(n not in mask for n in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)))
        colour = outline if edge and outline is not None else fill(x, y)
        canvas.set(x, y, colour)


def colour(letter):
    return lambda x, y: LETTERS[letter]


def fendrake_icon():
    canvas = Canvas(ICON, ICON, FUCHSIA)
    # the building: steps, walls, columns, beam and gable
    shape(canvas, rect_mask(1, 27, 30, 30), lambda x, y: LETTERS['.' if y % 2 else 'G'])
    shape(canvas, rect_mask(3, 13, 28, 27), colour('G'))
    for left in (4, 9, 19, 24):
        shape(canvas, rect_mask(left, 14, left + 3, 27),
              lambda x, y, left=left: LETTERS['w' if x == left + 1 else '.'])
    shape(canvas, rect_mask(2, 10, 29, 13), colour('.'))
    shape(canvas, polygon_mask([(2, 11), (30, 11), (16, 3)]), colour('G'))
    # the column with the torch in front of it
    shape(canvas, rect_mask(11, 29, 20, 31), colour('.'))
    shape(canvas, rect_mask(13, 18, 18, 29), lambda x, y: LETTERS['w' if x == 14 else '.'])
    shape(canvas, rect_mask(12, 16, 19, 18), colour('.'))
    shape(canvas, polygon_mask([(11, 10), (21, 10), (17.5, 17), (14.5, 17)]),
          lambda x, y: LETTERS['m' if y == 12 else 'o'])
    shape(canvas, polygon_mask([(16, 0), (21.5, 6), (21, 10), (11, 10), (10.5, 6), (14, 4)]),
          colour('r'), LETTERS['m'])
    shape(canvas, polygon_mask([(16.5, 2.5), (19.5, 7), (19, 10), (13, 10), (12.5, 7)]),
          colour('y'), None)
    shape(canvas, polygon_mask([(16, 6), (17.5, 8.5), (17, 10), (15, 10), (14.5, 8.5)]),
          colour('w'), None)
    return canvas


def ombrelin_icon():
    canvas = Canvas(ICON, ICON, FUCHSIA)

    def disc(x, y):
        # light falls on the upper left rim
        rim = (x + 0.5 - 16) ** 2 + (y + 0.5 - 16) ** 2 >= 11 ** 2 and x + y < 20
        return LETTERS['a' if rim else 't']

    shape(canvas, disc_mask(16, 16, 14), disc)
    # the cable, four wires side by side from upper left to lower right, reaching past the disc
    wires = 'rwlb'
    cable = {(x, y) for x, y in disc_mask(16, 16, 16) if abs(x - y) <= 5}
    shape(canvas, cable, lambda x, y: LETTERS[wires[(x - y + 4) * 4 // 9]])
    shape(canvas, polygon_mask([(21, 1), (10, 16), (16, 16), (9, 31), (24, 13), (18, 13),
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


def main():
    res = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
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
        write_bmp(os.path.join(res, name), canvas)


if __name__ == '__main__':
    main()
