#!/usr/bin/env python3
"""Draw the icons, cursor and bitmaps of resources/ (standard library only).

    tools/gen-resources-images.py [--out DIR] [--preview DIR]

Writes tallowmere.ico, channel-enabled.ico, channel-disabled.ico, hand.cur,
toolbar.bmp (16 pixels), toolbar-24.bmp, toolbar-32.bmp, sort-up.bmp and sort-down.bmp into DIR (default: resources/).
The files are committed; run this only when a picture changes. --preview
also writes enlarged PNGs for looking at the result.

Shapes are drawn with 8 x 8 supersampling. Small sizes snap edge pixels to
fully opaque or fully transparent: image lists with a mask and the toolbar's
colour key cannot blend a half-covered pixel with what lies beneath.
"""
import argparse
import math
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# ---------------------------------------------------------------------------
# Geometry: a shape is (inside(x, y) -> bool, bounding box).


class Shape:
    def __init__(self, inside, box):
        self.inside = inside
        self.box = box  # x0, y0, x1, y1

    def __or__(self, other):
        a, b = self, other
        return Shape(lambda x, y: a.inside(x, y) or b.inside(x, y),
                     (min(a.box[0], b.box[0]), min(a.box[1], b.box[1]),
                      max(a.box[2], b.box[2]), max(a.box[3], b.box[3])))

    def __sub__(self, other):
        a, b = self, other
        return Shape(lambda x, y: a.inside(x, y) and not b.inside(x, y), a.box)

    def __and__(self, other):
        a, b = self, other
        return Shape(lambda x, y: a.inside(x, y) and b.inside(x, y),
                     (max(a.box[0], b.box[0]), max(a.box[1], b.box[1]),
                      min(a.box[2], b.box[2]), min(a.box[3], b.box[3])))


def rect(x0, y0, x1, y1):
    return Shape(lambda x, y: x0 <= x < x1 and y0 <= y < y1, (x0, y0, x1, y1))


def rrect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return Shape(inside, (x0, y0, x1, y1))


def circle(cx, cy, r):
    return Shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r,
                 (cx - r, cy - r, cx + r, cy + r))


def ring(cx, cy, r_out, r_in):
    return circle(cx, cy, r_out) - circle(cx, cy, r_in)


def arc(cx, cy, r_out, r_in, a0, a1):
    """Ring sector from angle a0 to a1 in degrees, clockwise on screen (y down)."""
    def inside(x, y):
        d = (x - cx) ** 2 + (y - cy) ** 2
        if d > r_out * r_out or d < r_in * r_in:
            return False
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return (a - a0) % 360 <= (a1 - a0) % 360
    return Shape(inside, (cx - r_out, cy - r_out, cx + r_out, cy + r_out))


def polygon(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]

    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return Shape(inside, (min(xs), min(ys), max(xs), max(ys)))


def line(x0, y0, x1, y1, width, caps=True):
    """A stroke of the given width; round caps unless caps is False."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy
    h = width / 2.0

    def inside(x, y):
        t = ((x - x0) * dx + (y - y0) * dy) / length2
        if not caps and (t < 0 or t > 1):
            return False
        t = min(max(t, 0.0), 1.0)
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= h * h
    return Shape(inside, (min(x0, x1) - h, min(y0, y1) - h, max(x0, x1) + h, max(y0, y1) + h))


def polyline(points, width):
    shape = None
    for a, b in zip(points, points[1:]):
        seg = line(a[0], a[1], b[0], b[1], width)
        shape = seg if shape is None else shape | seg
    return shape


# ---------------------------------------------------------------------------
# Canvas of premultiplied RGBA floats (0..1).


def hexcolor(text, alpha=1.0):
    text = text.lstrip('#')
    return (int(text[0:2], 16) / 255.0, int(text[2:4], 16) / 255.0,
            int(text[4:6], 16) / 255.0, alpha)


def vgradient(top, bottom, y0, y1):
    """Colour function: top colour at y0 to bottom colour at y1."""
    a, b = hexcolor(top), hexcolor(bottom)

    def color(x, y):
        t = min(max((y - y0) / float(y1 - y0), 0.0), 1.0)
        return tuple(a[i] + (b[i] - a[i]) * t for i in range(4))
    return color


class Canvas:
    SS = 8  # samples per pixel edge

    def __init__(self, w, h, scale=1.0):
        self.w, self.h = w, h
        self.scale = scale  # design units -> pixels
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def fill(self, shape, color):
        s = self.scale
        ss = self.SS
        x0 = max(0, int(math.floor(shape.box[0] * s)))
        y0 = max(0, int(math.floor(shape.box[1] * s)))
        x1 = min(self.w, int(math.ceil(shape.box[2] * s)) + 1)
        y1 = min(self.h, int(math.ceil(shape.box[3] * s)) + 1)
        step = 1.0 / ss
        offsets = [(i + 0.5) * step for i in range(ss)]
        for py in range(y0, y1):
            for px in range(x0, x1):
                hits = 0
                for oy in offsets:
                    y = (py + oy) / s
                    for ox in offsets:
                        if shape.inside((px + ox) / s, y):
                            hits += 1
                if not hits:
                    continue
                cov = hits / float(ss * ss)
                c = color((px + 0.5) / s, (py + 0.5) / s) if callable(color) else color
                a = c[3] * cov
                d = self.px[py * self.w + px]
                for i in range(3):
                    d[i] = c[i] * a + d[i] * (1.0 - a)
                d[3] = a + d[3] * (1.0 - a)

    def rgba(self, snap=False):
        """Straight (not premultiplied) 8-bit RGBA rows, top row first."""
        rows = []
        for y in range(self.h):
            row = []
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                if a <= 0.0 or (snap and a < 0.5):
                    row.append((0, 0, 0, 0))
                    continue
                r, g, b = (min(1.0, c / a) for c in (r, g, b))
                if snap:
                    a = 1.0
                row.append(tuple(int(round(v * 255)) for v in (r, g, b, a)))
            rows.append(row)
        return rows


def render(draw, size, design=None, snap=None):
    """Draw in pixel units of the design size (default: the size itself)."""
    canvas = Canvas(size, size, size / float(design or size))
    if size > 48:
        canvas.SS = 3  # plenty at this size, and much faster
    draw(canvas, size)
    return canvas.rgba(snap=size <= 24 if snap is None else snap)


# ---------------------------------------------------------------------------
# Pictures. Coordinates are in a 16-unit square unless stated.

GREEN = hexcolor('#2f9e44')
RED = hexcolor('#d6453d')

# List sheets per pixel size, in pixels: sheet box, header height, row tops,
# status-dot size, row-line thickness, corner radius.
SHEETS = {
    16: dict(box=(1, 1, 15, 15), head=4, rows=[6, 9, 12], dot=2, line=2, radius=1),
    20: dict(box=(1, 1, 19, 19), head=5, rows=[8, 11, 14], dot=2, line=2, radius=1.5),
    24: dict(box=(2, 1, 22, 23), head=6, rows=[9, 13, 17], dot=2, line=2, radius=1.5),
    32: dict(box=(3, 2, 29, 30), head=8, rows=[13, 17, 21, 25], dot=3, line=1, radius=2.5),
    48: dict(box=(5, 3, 43, 45), head=12, rows=[19, 25, 31, 37], dot=4, line=2, radius=3.5),
}


def draw_sheet(c, p, dots, grey=False, box=None):
    """A list sheet: outline, coloured header band, rows of status dots and lines."""
    x0, y0, x1, y1 = box or p['box']
    head, dot, thick, radius = p['head'], p['dot'], p['line'], p['radius']
    edge = 1 if x1 - x0 < 30 else 1.5
    c.fill(rrect(x0, y0, x1, y1, radius), hexcolor('#7d8693') if grey else hexcolor('#2c4260'))
    inner = rrect(x0 + edge, y0 + edge, x1 - edge, y1 - edge, max(0.0, radius - edge))
    c.fill(inner, vgradient('#ffffff', '#eceef1', y0, y1) if grey else
           vgradient('#ffffff', '#e6edf7', y0, y1))
    band = inner & rect(x0, y0, x1, y0 + head)
    c.fill(band, vgradient('#c9ced4', '#9aa2ac', y0, y0 + head) if grey else
           vgradient('#5c9df2', '#1d58b0', y0, y0 + head))
    c.fill(rect(x0 + edge, y0 + head, x1 - edge, y0 + head + 1),
           hexcolor('#8b939d') if grey else hexcolor('#173f7f'))
    if x1 - x0 >= 24:
        c.fill(rrect(x0 + 3 * edge, y0 + head * 0.35, x0 + (x1 - x0) * 0.55,
                     y0 + head * 0.35 + max(2, head // 4), 1), (1, 1, 1, 0.8))
    left = x0 + edge + max(1, dot // 2)
    for ry, color in zip(p['rows'], dots):
        c.fill(rect(left, ry, left + dot, ry + dot), hexcolor('#b3b9c0') if grey else color)
        ly = ry + (dot - thick) / 2.0
        c.fill(rect(left + dot + max(1, dot // 2) + 1, ly, x1 - edge - max(1, dot // 2), ly + thick),
               hexcolor('#c5cad0') if grey else hexcolor('#8d9db1'))


def draw_main_icon(c, size):
    p = SHEETS[min(size, 48) if size in SHEETS or size > 48 else 16]
    if size >= 32:
        x0, y0, x1, y1 = p['box']
        o = 1 if size == 32 else 1.5
        c.fill(rrect(x0 + o, y0 + 2 * o, x1 + o, y1 + o, p['radius']), (0, 0, 0, 0.10))
        c.fill(rrect(x0 + o / 2, y0 + o, x1 + o / 2, y1 + o / 2, p['radius']), (0, 0, 0, 0.14))
    draw_sheet(c, p, [GREEN, GREEN, RED, GREEN])


def badge_check(c, cx, cy, r):
    rim = max(1.0 / c.scale, r * 0.14)
    c.fill(circle(cx, cy, r), hexcolor('#1f7a34'))
    c.fill(circle(cx, cy, r - rim), vgradient('#58c46b', '#2b9441', cy - r, cy + r))
    w = r * 0.42
    c.fill(polyline([(cx - r * 0.5, cy + r * 0.02), (cx - r * 0.12, cy + r * 0.42),
                     (cx + r * 0.55, cy - r * 0.38)], w), (1, 1, 1, 1))


def badge_stop(c, cx, cy, r):
    rim = max(1.0 / c.scale, r * 0.14)
    c.fill(circle(cx, cy, r), hexcolor('#9e2019'))
    c.fill(circle(cx, cy, r - rim), vgradient('#ef6a5f', '#c9362d', cy - r, cy + r))
    h = r * 0.22
    c.fill(rect(cx - r * 0.58, cy - h, cx + r * 0.58, cy + h), (1, 1, 1, 1))


def draw_channel_icon(disabled):
    def draw(c, size):
        p = SHEETS[size]
        draw_sheet(c, p, [GREEN] * 4, grey=disabled)
        if disabled:
            r = size * 0.29
            badge_stop(c, size - r - 0.5, size - r - 0.5, r)
    return draw


# Toolbar glyphs, each drawn into its own 16 x 16 canvas.

def tb_find(c):
    c.fill(line(9.6, 9.6, 14.2, 14.2, 3.0), hexcolor('#4b3b2a'))
    c.fill(line(10.2, 10.2, 13.8, 13.8, 1.4), hexcolor('#8a6a48'))
    c.fill(circle(6.5, 6.5, 5.5), hexcolor('#34506e'))
    c.fill(circle(6.5, 6.5, 4.0), vgradient('#e4f1ff', '#9cc6f2', 2.5, 10.5))
    c.fill(arc(6.5, 6.5, 3.2, 2.2, 190, 260), (1, 1, 1, 0.95))


def tb_save(c):
    c.fill(rrect(1, 1, 15, 15, 1.2), hexcolor('#1d3f7a'))
    c.fill(rrect(2, 2, 14, 14, 0.6), vgradient('#4f8be0', '#2958a8', 2, 14))
    c.fill(rect(4, 2, 12, 7), hexcolor('#ffffff'))
    c.fill(rect(5, 3, 11, 4), hexcolor('#b9c7d9'))
    c.fill(rect(5, 5, 11, 6), hexcolor('#b9c7d9'))
    c.fill(rect(5, 9, 11, 14), vgradient('#e6e9ee', '#aab2bd', 9, 14))
    c.fill(rect(6, 10, 8, 13), hexcolor('#33475f'))


def tb_page(c, x0, y0, x1, y1, lines=True):
    c.fill(rect(x0, y0, x1, y1), hexcolor('#4e5d70'))
    c.fill(rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1), vgradient('#ffffff', '#e3e9f1', y0, y1))
    if lines:
        y = y0 + 2
        while y + 1 <= y1 - 2:
            c.fill(rect(x0 + 2, y, x1 - 2, y + 1), hexcolor('#8fa3bb'))
            y += 2


def tb_copy(c):
    tb_page(c, 1, 1, 10, 12, lines=False)
    c.fill(rect(3, 3, 8, 4), hexcolor('#b8c4d3'))
    c.fill(rect(3, 5, 8, 6), hexcolor('#b8c4d3'))
    tb_page(c, 6, 4, 15, 15)


def tb_properties(c):
    c.fill(rect(1, 1, 15, 15), hexcolor('#33475f'))
    c.fill(rect(2, 2, 14, 14), vgradient('#ffffff', '#e8eef6', 2, 14))
    c.fill(rect(2, 2, 14, 5), vgradient('#5b9bf0', '#1f5bb5', 2, 5))
    # Two rows of label and value box.
    for y in (6, 10):
        c.fill(rect(3, y + 1, 6, y + 2), hexcolor('#7f93ab'))
        c.fill(rect(7, y, 13, y + 3), hexcolor('#6d7f95'))
        c.fill(rect(8, y + 1, 12, y + 2), hexcolor('#ffffff'))


def tb_exit(c):
    # Door frame, open door leaf, and an arrow leaving to the right.
    c.fill(rect(2, 1, 10, 15), hexcolor('#5a3d22'))
    c.fill(rect(3, 2, 9, 15), hexcolor('#2a2a2a'))
    c.fill(polygon([(3, 2), (7, 3.5), (7, 15.5), (3, 15)]), vgradient('#c98a4b', '#8c5526', 2, 15))
    c.fill(rect(5, 8, 6, 10), hexcolor('#f2d27a'))
    c.fill(polygon([(8, 7), (11, 7), (11, 4.5), (15.5, 8.5), (11, 12.5), (11, 10), (8, 10)]),
           hexcolor('#1b7a2f'))
    c.fill(polygon([(9, 8), (12, 8), (12, 6.8), (14.1, 8.5), (12, 10.2), (12, 9), (9, 9)]),
           hexcolor('#5fcf6f'))


def tb_refresh(c):
    # Clockwise arrow: the ring runs from 2 o'clock round to 12 o'clock.
    dark, light = hexcolor('#1b7a2f'), hexcolor('#47bd5a')
    cx, cy = 8, 8.5
    c.fill(arc(cx, cy, 6.4, 3.4, 330, 275), dark)
    c.fill(arc(cx, cy, 5.4, 4.4, 335, 272), light)
    c.fill(polygon([(7.2, 0.0), (7.2, 7.6), (11.8, 3.8)]), dark)
    c.fill(polygon([(8.2, 2.2), (8.2, 5.4), (10.0, 3.8)]), light)


TB_SHEET = dict(SHEETS[16], box=(1, 1, 13, 14), rows=[6, 9])


def tb_enable(c):
    draw_sheet(c, TB_SHEET, [GREEN, GREEN])
    badge_check(c, 11.5, 11.5, 4.5)


def tb_disable(c):
    draw_sheet(c, TB_SHEET, [GREEN, GREEN])
    badge_stop(c, 11.5, 11.5, 4.5)


TOOLBAR = [tb_find, tb_save, tb_copy, tb_properties, tb_exit, tb_refresh, tb_enable, tb_disable]
MASK_RGB = (255, 0, 255)
# Half-covered edge pixels are blended towards the usual button face grey.
BUTTON_FACE = (240, 240, 240)


# Pixel sizes of the toolbar strips; the program takes the one nearest to
# 16 pixels at the window's DPI.
TOOLBAR_SIZES = {16: 'toolbar.bmp', 24: 'toolbar-24.bmp', 32: 'toolbar-32.bmp'}


def toolbar_strip(size=16):
    width = size * len(TOOLBAR)
    rows = [[MASK_RGB] * width for _ in range(size)]
    for i, draw in enumerate(TOOLBAR):
        c = Canvas(size, size, size / 16.0)
        draw(c)
        for y in range(size):
            for x in range(size):
                r, g, b, a = c.px[y * size + x]
                if a < 0.5:
                    continue
                pix = tuple(int(round(255 * (v + (1 - a) * f / 255.0)))
                            for v, f in zip((r, g, b), BUTTON_FACE))
                if pix == MASK_RGB:
                    pix = (254, 0, 254)
                rows[y][size * i + x] = pix
    return rows


# Sort arrows: 16-colour bitmaps whose greys LR_LOADMAP3DCOLORS maps to
# system colours (192 -> face, 128 -> shadow).
FACE, SHADOW = 0, 1
SORT_PALETTE = [(192, 192, 192), (128, 128, 128)] + [(0, 0, 0)] * 14


def sort_arrow(up):
    rows = [[FACE] * 16 for _ in range(16)]
    # A triangle 9 pixels wide and 5 high, centred.
    for i in range(5):
        y = 6 + i if up else 10 - i
        for x in range(8 - i, 9 + i):
            rows[y][x] = SHADOW
    return rows


# Hand cursor, 32 x 32, hot spot at the tip of the index finger.
# '#' black, 'o' white, anything else transparent.
HAND = """\
......##..........
.....#oo#.........
.....#oo#.........
.....#oo#.........
.....#oo#.........
.....#oo###.......
.....#oo#oo###....
.....#oo#oo#oo###.
.....#oo#oo#oo#oo#
.....#oo#oo#oo#oo#
.##..#oo#oo#oo#oo#
#oo#.#oo#oo#oo#oo#
#ooo#oooooooooooo#
.#ooooooooooooooo#
.#ooooooooooooooo#
..#oooooooooooooo#
..#ooooooooooooo#.
...#oooooooooooo#.
...#oooooooooooo#.
....#oooooooooo#..
....#oooooooooo#..
....############..
"""
HAND_HOTSPOT = (6, 0)


# ---------------------------------------------------------------------------
# File formats.

def bmp_file(width, height, bpp, pixel_rows, palette=None):
    """pixel_rows: top row first; RGB tuples (24 bpp) or palette indices (4 bpp)."""
    stride = ((width * bpp + 31) // 32) * 4
    data = bytearray()
    for row in reversed(pixel_rows):
        line_bytes = bytearray()
        if bpp == 24:
            for r, g, b in row:
                line_bytes += bytes((b, g, r))
        elif bpp == 4:
            for x in range(0, width, 2):
                hi = row[x]
                lo = row[x + 1] if x + 1 < width else 0
                line_bytes.append((hi << 4) | lo)
        line_bytes += b'\0' * (stride - len(line_bytes))
        data += line_bytes
    colors = palette or []
    pal = b''.join(bytes((b, g, r, 0)) for r, g, b in colors)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bpp, 0, len(data),
                       2835, 2835, len(colors), 0)
    offset = 14 + len(info) + len(pal)
    head = struct.pack('<2sIHHI', b'BM', offset + len(data), 0, 0, offset)
    return head + info + pal + bytes(data)


def and_mask(rows, width, visible):
    stride = ((width + 31) // 32) * 4
    out = bytearray()
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, p in enumerate(row):
            if not visible(p):
                bits[x // 8] |= 0x80 >> (x % 8)
        out += bits
    return bytes(out)


def dib_32(rows):
    h = len(rows)
    w = len(rows[0])
    xor = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            xor += bytes((b, g, r, a))
    mask = and_mask(rows, w, lambda p: p[3] >= 128)
    info = struct.pack('<IiiHHIIiiII', 40, w, 2 * h, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return info + bytes(xor) + mask


def png_file(rows):
    h, w = len(rows), len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for p in row:
            raw += bytes(p)

    def chunk(tag, body):
        return (struct.pack('>I', len(body)) + tag + body +
                struct.pack('>I', zlib.crc32(tag + body) & 0xffffffff))
    return (b'\x89PNG\r\n\x1a\n' +
            chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b''))


def ico_file(images):
    """images: list of RGBA row lists; 256-pixel images are stored as PNG."""
    entries, blobs = [], []
    offset = 6 + 16 * len(images)
    for rows in images:
        size = len(rows)
        blob = png_file(rows) if size >= 256 else dib_32(rows)
        dim = 0 if size >= 256 else size
        entries.append(struct.pack('<BBBBHHII', dim, dim, 0, 0, 1, 32, len(blob), offset))
        blobs.append(blob)
        offset += len(blob)
    return struct.pack('<HHH', 0, 1, len(images)) + b''.join(entries) + b''.join(blobs)


def cur_file(art, hotspot, size=32):
    lines = art.splitlines()
    rows = []
    for y in range(size):
        text = lines[y] if y < len(lines) else ''
        rows.append([text[x] if x < len(text) else '.' for x in range(size)])
    stride = size // 8
    xor = bytearray()
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, ch in enumerate(row):
            if ch == 'o':
                bits[x // 8] |= 0x80 >> (x % 8)
        xor += bits
    mask = and_mask(rows, size, lambda ch: ch in '#o')
    info = struct.pack('<IiiHHIIiiII', 40, size, 2 * size, 1, 1, 0, len(xor) + len(mask), 0, 0, 2, 0)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    blob = info + palette + bytes(xor) + mask
    entry = struct.pack('<BBBBHHII', size, size, 2, 0, hotspot[0], hotspot[1], len(blob), 22)
    return struct.pack('<HHH', 0, 2, 1) + entry + blob


# ---------------------------------------------------------------------------
# Previews: enlarged PNGs over a chequered background.

def preview_png(rows, scale, background=None):
    h, w = len(rows), len(rows[0])
    out = []
    for y in range(h * scale):
        row = []
        for x in range(w * scale):
            p = rows[y // scale][x // scale]
            if background:
                bg = background
            else:
                bg = (204, 204, 204) if ((x // 8) + (y // 8)) % 2 else (255, 255, 255)
            if len(p) == 4:
                a = p[3] / 255.0
                p = tuple(int(round(p[i] * a + bg[i] * (1 - a))) for i in range(3))
            row.append(p + (255,))
        out.append(row)
    return png_file(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('--out', default=os.path.join(ROOT, 'resources'))
    ap.add_argument('--preview', help='also write enlarged PNGs here')
    args = ap.parse_args()

    files = {}
    main_sizes = [16, 20, 24, 32, 48, 256]
    main_images = [render(draw_main_icon, s, design=min(s, 48)) for s in main_sizes]
    files['tallowmere.ico'] = ico_file(main_images)
    enabled = [render(draw_channel_icon(False), s) for s in (16, 32)]
    disabled = [render(draw_channel_icon(True), s) for s in (16, 32)]
    files['channel-enabled.ico'] = ico_file(enabled)
    files['channel-disabled.ico'] = ico_file(disabled)
    files['hand.cur'] = cur_file(HAND, HAND_HOTSPOT)
    strips = {size: toolbar_strip(size) for size in TOOLBAR_SIZES}
    for size, name in TOOLBAR_SIZES.items():
        files[name] = bmp_file(size * len(TOOLBAR), size, 24, strips[size])
    files['sort-up.bmp'] = bmp_file(16, 16, 4, sort_arrow(True), SORT_PALETTE)
    files['sort-down.bmp'] = bmp_file(16, 16, 4, sort_arrow(False), SORT_PALETTE)

    os.makedirs(args.out, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(args.out, name), 'wb') as f:
            f.write(data)

    if args.preview:
        os.makedirs(args.preview, exist_ok=True)
        previews = {}
        for s, rows in zip(main_sizes, main_images):
            if s <= 48:
                previews['main-%d.png' % s] = preview_png(rows, 256 // s // 2 * 2 or 1)
        for s, rows in zip((16, 32), enabled):
            previews['enabled-%d.png' % s] = preview_png(rows, 128 // s)
        for s, rows in zip((16, 32), disabled):
            previews['disabled-%d.png' % s] = preview_png(rows, 128 // s)
        previews['main-256.png'] = preview_png(main_images[-1], 1)
        for size, strip in strips.items():
            face = [[BUTTON_FACE if p == MASK_RGB else p for p in row] for row in strip]
            suffix = '' if size == 16 else '-%d' % size
            previews['toolbar%s.png' % suffix] = preview_png(face, 128 // size)
            previews['toolbar%s-1x.png' % suffix] = preview_png(face, 1)
        pal = SORT_PALETTE
        previews['sort.png'] = preview_png(
            [[pal[i] for i in a + b] for a, b in zip(sort_arrow(True), sort_arrow(False))], 8)
        lines = HAND.splitlines()
        hand = [[{'#': (0, 0, 0, 255), 'o': (255, 255, 255, 255)}.get(
            lines[y][x] if y < len(lines) and x < len(lines[y]) else '.', (0, 0, 0, 0))
            for x in range(32)] for y in range(32)]
        previews['hand.png'] = preview_png(hand, 8)
        for name, data in previews.items():
            with open(os.path.join(args.preview, name), 'wb') as f:
                f.write(data)
    return 0


if __name__ == '__main__':
    sys.exit(main())
