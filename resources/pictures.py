#!/usr/bin/env python3
"""Draws the toolbar and dialog pictures that have no picture of a theme:
plain shapes in the colours of the other icons here, written as PNG (or XPM
for the one name the code asks for as XPM) beside this script.

Run it again after a change: python3 resources/pictures.py. It needs only
Python's own library; the files it writes are kept in the repository, so a
build never runs it.
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
# Samples per pixel along each side: the edges are smoothed by averaging.
SUPER = 4

BLUE = (0x2E, 0x6D, 0xB4)
DARK = (0x3C, 0x3C, 0x3C)
GREY = (0x8A, 0x8A, 0x8A)
PAPER = (0xF4, 0xF4, 0xF0)
RED = (0xC8, 0x2A, 0x2A)
GREEN = (0x2E, 0x9A, 0x3C)
GOLD = (0xD9, 0xA4, 0x1E)
WHITE = (0xFF, 0xFF, 0xFF)


class Canvas:
    """RGBA samples in picture units (one unit a pixel), drawn at SUPER."""

    def __init__(self, size):
        self.size = size
        self.n = size * SUPER
        self.px = [[None] * self.n for _ in range(self.n)]

    def _fill(self, inside, colour, box=None):
        x0, y0, x1, y1 = box or (0, 0, self.size, self.size)
        for j in range(max(0, int(y0 * SUPER)), min(self.n, int(math.ceil(y1 * SUPER)))):
            y = (j + 0.5) / SUPER
            row = self.px[j]
            for i in range(max(0, int(x0 * SUPER)), min(self.n, int(math.ceil(x1 * SUPER)))):
                if inside((i + 0.5) / SUPER, y):
                    row[i] = colour

    def rect(self, x0, y0, x1, y1, colour):
        self._fill(lambda x, y: x0 <= x < x1 and y0 <= y < y1, colour, (x0, y0, x1, y1))

    def frame(self, x0, y0, x1, y1, width, colour):
        self.rect(x0, y0, x1, y0 + width, colour)
        self.rect(x0, y1 - width, x1, y1, colour)
        self.rect(x0, y0, x0 + width, y1, colour)
        self.rect(x1 - width, y0, x1, y1, colour)

    def disc(self, cx, cy, r, colour):
        self._fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour,
                   (cx - r, cy - r, cx + r, cy + r))

    def ring(self, cx, cy, r, width, colour, upper_only=False):
        inner = r - width

        def inside(x, y):
            d = (x - cx) ** 2 + (y - cy) ** 2
            return inner * inner <= d <= r * r and (not upper_only or y <= cy)
        self._fill(inside, colour, (cx - r, cy - r, cx + r, cy + r))

    def line(self, xa, ya, xb, yb, width, colour):
        dx, dy = xb - xa, yb - ya
        length2 = dx * dx + dy * dy or 1e-9
        half = width / 2

        def inside(x, y):
            t = max(0.0, min(1.0, ((x - xa) * dx + (y - ya) * dy) / length2))
            px, py = xa + t * dx, ya + t * dy
            return (x - px) ** 2 + (y - py) ** 2 <= half * half
        self._fill(inside, colour, (min(xa, xb) - half, min(ya, yb) - half,
                                    max(xa, xb) + half, max(ya, yb) + half))

    def polygon(self, points, colour):
        def inside(x, y):
            hit = False
            for (xa, ya), (xb, yb) in zip(points, points[1:] + points[:1]):
                if (ya > y) != (yb > y) and x < xa + (y - ya) * (xb - xa) / (yb - ya):
                    hit = not hit
            return hit
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self._fill(inside, colour, (min(xs), min(ys), max(xs), max(ys)))

    def pixels(self):
        """Rows of (r, g, b, a), averaged over each pixel's samples."""
        rows = []
        for y in range(self.size):
            row = []
            for x in range(self.size):
                r = g = b = a = 0
                for j in range(SUPER):
                    for i in range(SUPER):
                        c = self.px[y * SUPER + j][x * SUPER + i]
                        if c:
                            r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
                if a:
                    row.append((r // a, g // a, b // a, 255 * a // (SUPER * SUPER)))
                else:
                    row.append((0, 0, 0, 0))
            rows.append(row)
        return rows


def write_png(path, rows):
    size = len(rows)
    raw = b''.join(b'\x00' + bytes(v for p in row for v in p) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))
    header = struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header)
                  + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def write_xpm(path, name, rows):
    """Each pixel at least half covered takes its colour, the others none."""
    colours = {}
    keys = '.abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789'
    lines = []
    for row in rows:
        text = ''
        for r, g, b, a in row:
            if a < 128:
                text += '.'
                continue
            colour = '#%02x%02x%02x' % (r, g, b)
            if colour not in colours:
                colours[colour] = keys[len(colours) + 1]
            text += colours[colour]
        lines.append(text)
    size = len(rows)
    with open(path, 'w') as out:
        out.write('/* XPM */\nstatic char *%s[]={\n' % name)
        out.write('"%d %d %d 1",\n' % (size, size, len(colours) + 1))
        out.write('". c None",\n')
        for colour, key in colours.items():
            out.write('"%s c %s",\n' % (key, colour))
        out.write(',\n'.join('"%s"' % line for line in lines) + '};\n')


def page(c, x0, y0, x1, y1):
    """A sheet with a folded corner and lines of text."""
    fold = (x1 - x0) * 0.3
    c.polygon([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)], GREY)
    w = max(1.0, (x1 - x0) / 12)
    c.polygon([(x0 + w, y0 + w), (x1 - fold - w / 2, y0 + w), (x1 - w, y0 + fold + w / 2),
               (x1 - w, y1 - w), (x0 + w, y1 - w)], PAPER)
    c.polygon([(x1 - fold, y0), (x1, y0 + fold), (x1 - fold, y0 + fold)], GREY)
    step = (y1 - y0) / 6
    for k in range(2, 5):
        c.rect(x0 + 3 * w, y0 + k * step, x1 - 3 * w, y0 + k * step + w, GREY)


def arrow(c, xa, ya, xb, yb, width, colour):
    """A straight arrow from a to b, its head at b."""
    dx, dy = xb - xa, yb - ya
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length
    head = width * 2.4
    bx, by = xb - ux * head, yb - uy * head
    c.line(xa, ya, bx, by, width, colour)
    c.polygon([(xb, yb), (bx - uy * head, by + ux * head), (bx + uy * head, by - ux * head)],
              colour)


def export(size):
    c = Canvas(size)
    s = size / 22
    page(c, 2 * s, 2 * s, 14 * s, 20 * s)
    arrow(c, 9 * s, 13 * s, 21 * s, 13 * s, 2.6 * s, BLUE)
    return c


def compare(size):
    c = Canvas(size)
    s = size / 22
    page(c, 1 * s, 1 * s, 11 * s, 15 * s)
    page(c, 11 * s, 7 * s, 21 * s, 21 * s)
    arrow(c, 5 * s, 18 * s, 9.5 * s, 18 * s, 1.6 * s, BLUE)
    arrow(c, 17 * s, 4 * s, 12.5 * s, 4 * s, 1.6 * s, BLUE)
    return c


def goto(size):
    c = Canvas(size)
    s = size / 22
    for k in range(4):
        c.rect(2 * s, (2 + 5 * k) * s, 17 * s + 1, (2 + 5 * k) * s + max(1, s), GREY)
        c.rect((2 + 5 * k) * s, 2 * s, (2 + 5 * k) * s + max(1, s), 17 * s + 1, GREY)
    c.rect(7.5 * s, 7.5 * s, 12 * s, 12 * s, GOLD)
    arrow(c, 21 * s, 21 * s, 12.5 * s, 12.5 * s, 2.2 * s, BLUE)
    return c


def cube(size):
    c = Canvas(size)
    s = size / 22
    front = [(3, 8), (14, 8), (14, 19), (3, 19)]
    back = [(8, 3), (19, 3), (19, 14), (8, 14)]
    c.polygon([(x * s, y * s) for x, y in front], (0xC8, 0xDA, 0xEE))
    edges = list(zip(front, front[1:] + front[:1])) + list(zip(back, back[1:] + back[:1])) \
        + list(zip(front, back))
    for (xa, ya), (xb, yb) in edges:
        c.line(xa * s, ya * s, xb * s, yb * s, 1.2 * s, BLUE)
    return c


def full_window(size):
    c = Canvas(size)
    s = size / 22
    c.frame(5 * s, 5 * s, 17 * s, 17 * s, 1.2 * s, DARK)
    c.rect(5 * s, 5 * s, 17 * s, 7.5 * s, BLUE)
    for sx, sy in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
        cx, cy = 11 + sx * 7.5, 11 + sy * 7.5
        arrow(c, (11 + sx * 3) * s, (11 + sy * 3) * s, (cx + sx * 2) * s, (cy + sy * 2) * s,
              1.4 * s, BLUE)
    return c


def create_groups(size):
    c = Canvas(size)
    s = size / 22
    c.disc(6 * s, 7 * s, 4 * s, RED)
    c.disc(15 * s, 7 * s, 4 * s, GREEN)
    c.disc(6 * s, 16 * s, 4 * s, BLUE)
    c.rect(15 * s - 1.2 * s, 11 * s, 15 * s + 1.2 * s, 21 * s, DARK)
    c.rect(10 * s, 16 * s - 1.2 * s, 20 * s, 16 * s + 1.2 * s, DARK)
    return c


def hash_sign(c, x0, y0, x1, y1, width, colour):
    w, h = x1 - x0, y1 - y0
    c.line(x0 + w * 0.38, y0, x0 + w * 0.25, y1, width, colour)
    c.line(x0 + w * 0.75, y0, x0 + w * 0.62, y1, width, colour)
    c.line(x0, y0 + h * 0.33, x1, y0 + h * 0.33, width, colour)
    c.line(x0, y0 + h * 0.67, x1, y0 + h * 0.67, width, colour)


def set_ranks(size):
    c = Canvas(size)
    s = size / 22
    hash_sign(c, 2 * s, 2 * s, 13 * s, 13 * s, 1.6 * s, DARK)
    arrow(c, 8 * s, 15 * s, 8 * s, 21 * s, 1.8 * s, BLUE)
    c.rect(12 * s, 15 * s, 21 * s, 21 * s, GOLD)
    return c


def ranks(size):
    c = Canvas(size)
    s = size / 48
    for k, colour in enumerate((BLUE, GREEN, RED)):
        y = (4 + 14 * k) * s
        c.rect(4 * s, y, 44 * s, y + 11 * s, GREY)
        c.rect(5.5 * s, y + 1.5 * s, 42.5 * s, y + 9.5 * s, PAPER)
        c.rect(5.5 * s, y + 1.5 * s, 12 * s, y + 9.5 * s, colour)
        hash_sign(c, 17 * s, y + 2.5 * s, 25 * s, y + 8.5 * s, 1.3 * s, DARK)
        c.rect(29 * s, y + 4.7 * s, 39 * s, y + 6.3 * s, GREY)
    return c


def terminal(size):
    c = Canvas(size)
    s = size / 22
    c.rect(1 * s, 3 * s, 21 * s, 19 * s, DARK)
    c.rect(2 * s, 6 * s, 20 * s, 18 * s, (0x18, 0x18, 0x18))
    c.rect(2 * s, 4 * s, 20 * s, 5.5 * s, GREY)
    c.line(4.5 * s, 9 * s, 8 * s, 12 * s, 1.5 * s, WHITE)
    c.line(8 * s, 12 * s, 4.5 * s, 15 * s, 1.5 * s, WHITE)
    c.rect(10 * s, 14.5 * s, 15 * s, 16 * s, WHITE)
    return c


def lock(size):
    c = Canvas(size)
    s = size / 32
    c.ring(16 * s, 15 * s, 8 * s, 2.8 * s, GREY, upper_only=True)
    c.rect(8 * s - 0.01, 14 * s, 10.8 * s, 16 * s, GREY)
    c.rect(21.2 * s, 14 * s, 24 * s + 0.01, 16 * s, GREY)
    c.rect(5 * s, 15 * s, 27 * s, 29 * s, GOLD)
    c.disc(16 * s, 21 * s, 2.2 * s, DARK)
    c.rect(15 * s, 21 * s, 17 * s, 25.5 * s, DARK)
    return c


def build(size):
    c = Canvas(size)
    s = size / 32
    c.line(8 * s, 27 * s, 19 * s, 13 * s, 3.6 * s, (0x9C, 0x6B, 0x3A))
    c.polygon([(x * s, y * s) for x, y in ((13, 6), (21, 2), (30, 11), (26, 15), (22, 11),
                                             (18, 15), (12, 10))], DARK)
    return c


def stop(size):
    c = Canvas(size)
    s = size / 32
    points = []
    for k in range(8):
        angle = math.pi / 8 + k * math.pi / 4
        points.append(((16 + 14 * math.cos(angle)) * s, (16 + 14 * math.sin(angle)) * s))
    c.polygon(points, RED)
    c.rect(8 * s, 13.5 * s, 24 * s, 18.5 * s, WHITE)
    return c


def close(size):
    c = Canvas(size)
    s = size / 16
    c.line(4 * s, 4 * s, 12 * s, 12 * s, 2 * s, DARK)
    c.line(12 * s, 4 * s, 4 * s, 12 * s, 2 * s, DARK)
    return c


def clock(size):
    c = Canvas(size)
    s = size / 22
    c.disc(11 * s, 11 * s, 9.5 * s, DARK)
    c.disc(11 * s, 11 * s, 8 * s, PAPER)
    c.line(11 * s, 11 * s, 11 * s, 5 * s, 1.6 * s, DARK)
    c.line(11 * s, 11 * s, 15.5 * s, 13 * s, 1.6 * s, BLUE)
    c.disc(11 * s, 11 * s, 1.3 * s, DARK)
    return c


def main_thread(size):
    c = Canvas(size)
    s = size / 22
    arrow(c, 2 * s, 11 * s, 20 * s, 11 * s, 2.6 * s, BLUE)
    return c


def threads(size):
    c = Canvas(size)
    s = size / 22
    for y in (5, 11, 17):
        arrow(c, 2 * s, y * s, 20 * s, y * s, 1.8 * s, BLUE)
    return c


def openmp(size):
    c = Canvas(size)
    s = size / 22
    c.line(2 * s, 11 * s, 8 * s, 11 * s, 2 * s, BLUE)
    for y in (4, 11, 18):
        arrow(c, 8 * s, 11 * s, 20 * s, y * s, 1.6 * s, GREEN)
    return c


def info(size):
    c = Canvas(size)
    s = size / 22
    c.disc(11 * s, 11 * s, 10 * s, BLUE)
    c.disc(11 * s, 6 * s, 1.6 * s, WHITE)
    c.rect(9.6 * s, 9 * s, 12.4 * s, 17.5 * s, WHITE)
    return c


def call_stats(size):
    c = Canvas(size)
    s = size / 22
    c.rect(2 * s, 19 * s, 20 * s, 20.5 * s, DARK)
    for x, h, colour in ((3.5, 8, BLUE), (9, 14, GOLD), (14.5, 5, RED)):
        c.rect(x * s, (19 - h) * s, (x + 4) * s, 19 * s, colour)
    return c


def affinity_success(size):
    c = Canvas(size)
    s = size / 22
    c.disc(11 * s, 11 * s, 10 * s, GREEN)
    c.line(6 * s, 11.5 * s, 9.5 * s, 15 * s, 2.2 * s, WHITE)
    c.line(9.5 * s, 15 * s, 16 * s, 7 * s, 2.2 * s, WHITE)
    return c


def affinity_failed(size):
    c = Canvas(size)
    s = size / 22
    c.disc(11 * s, 11 * s, 10 * s, RED)
    c.line(7 * s, 7 * s, 15 * s, 15 * s, 2.2 * s, WHITE)
    c.line(15 * s, 7 * s, 7 * s, 15 * s, 2.2 * s, WHITE)
    return c


def affinity_warning(size):
    c = Canvas(size)
    s = size / 22
    c.polygon([(11 * s, 1.5 * s), (21 * s, 20 * s), (1 * s, 20 * s)], GOLD)
    c.rect(10 * s, 7 * s, 12 * s, 14 * s, DARK)
    c.disc(11 * s, 16.8 * s, 1.3 * s, DARK)
    return c


def empty_frame(size):
    """Nothing to show: a faint dotted outline."""
    c = Canvas(size)
    s = size / 16
    for k in range(0, 14, 3):
        for x0, y0 in ((1 + k, 1), (1 + k, 14), (1, 1 + k), (14, 1 + k)):
            c.rect(x0 * s, y0 * s, (x0 + 1) * s, (y0 + 1) * s, GREY)
    return c


def partial_trace(size):
    """A stack of frames whose lowest one is cut off."""
    c = Canvas(size)
    s = size / 16
    c.rect(2 * s, 2 * s, 14 * s, 5 * s, BLUE)
    c.rect(2 * s, 6.5 * s, 14 * s, 9.5 * s, BLUE)
    for x0 in (2, 5.5, 9, 12.5):
        c.rect(x0 * s, 11 * s, (x0 + 1.5) * s, 14 * s, GREY)
    return c


def volume(colour):
    def draw(size):
        c = Canvas(size)
        s = size / 22
        for k in range(4):
            x = (2 + 5 * k) * s
            c.rect(x, (17 - 4 * k) * s, x + 3.5 * s, 20 * s, colour)
        return c
    return draw


def comms_matrix(size):
    c = Canvas(size)
    s = size / 22
    shades = (PAPER, (0xC8, 0xDA, 0xEE), BLUE, DARK)
    for i in range(4):
        for j in range(4):
            x, y = (2 + 4.6 * i) * s, (2 + 4.6 * j) * s
            c.rect(x, y, x + 4 * s, y + 4 * s, shades[(i + 2 * j) % 4] if i != j else GOLD)
    return c


def identity(size):
    c = Canvas(size)
    s = size / 32
    c.disc(16 * s, 11 * s, 6 * s, BLUE)
    c.disc(16 * s, 30 * s, 12 * s, BLUE)
    return c


def document(size):
    c = Canvas(size)
    s = size / 32
    page(c, 6 * s, 2 * s, 26 * s, 30 * s)
    return c


def magnifier(c, s, sign=None):
    """A lens with its handle, and a plus or minus in the glass."""
    c.ring(13 * s, 13 * s, 8 * s, 2.2 * s, DARK)
    c.disc(13 * s, 13 * s, 5.8 * s, (0xDD, 0xE8, 0xF4))
    c.line(19 * s, 19 * s, 28 * s, 28 * s, 3.2 * s, DARK)
    if sign:
        c.rect(9.5 * s, 12 * s, 16.5 * s, 14 * s, BLUE)
        if sign == '+':
            c.rect(12 * s, 9.5 * s, 14 * s, 16.5 * s, BLUE)


def zoom_horizontal(sign):
    def draw(size):
        c = Canvas(size)
        s = size / 32
        magnifier(c, s, sign)
        arrow(c, 22 * s, 5 * s, 31 * s, 5 * s, 1.4 * s, BLUE)
        arrow(c, 31 * s, 5 * s, 22 * s, 5 * s, 1.4 * s, BLUE)
        return c
    return draw


def zoom_vertical(second):
    def draw(size):
        c = Canvas(size)
        s = size / 32
        magnifier(c, s, '-' if second else '+')
        arrow(c, 28 * s, 2 * s, 28 * s, 12 * s, 1.4 * s, BLUE)
        arrow(c, 28 * s, 12 * s, 28 * s, 2 * s, 1.4 * s, BLUE)
        return c
    return draw


def autozoom_vertical(size):
    c = Canvas(size)
    s = size / 22
    c.rect(3 * s, 2 * s, 19 * s, 3.5 * s, DARK)
    c.rect(3 * s, 18.5 * s, 19 * s, 20 * s, DARK)
    arrow(c, 11 * s, 11 * s, 11 * s, 4.5 * s, 1.6 * s, BLUE)
    arrow(c, 11 * s, 11 * s, 11 * s, 17.5 * s, 1.6 * s, BLUE)
    return c


def alignment_mark(c, s):
    """The red stroke of an alignment point, at the picture's right edge."""
    c.rect(18 * s, 2 * s, 20 * s, 20 * s, RED)


def metrics_menu(size):
    c = Canvas(size)
    s = size / 22
    for k in range(3):
        c.rect(4 * s, (5 + 5 * k) * s, 18 * s, (7 + 5 * k) * s, DARK)
    return c


def graph_resize(size):
    c = Canvas(size)
    s = size / 22
    c.rect(3 * s, 2 * s, 19 * s, 3.5 * s, DARK)
    c.rect(3 * s, 18.5 * s, 19 * s, 20 * s, DARK)
    arrow(c, 11 * s, 8 * s, 11 * s, 4.5 * s, 1.6 * s, BLUE)
    arrow(c, 11 * s, 14 * s, 11 * s, 17.5 * s, 1.6 * s, BLUE)
    c.rect(6 * s, 10.2 * s, 16 * s, 11.8 * s, GREY)
    return c


def remove_points(marked):
    def draw(size):
        c = Canvas(size)
        s = size / 22
        c.line(5 * s, 5 * s, 15 * s, 17 * s, 2.4 * s, RED)
        c.line(15 * s, 5 * s, 5 * s, 17 * s, 2.4 * s, RED)
        if marked:
            alignment_mark(c, s)
        return c
    return draw


def reset_view(marked):
    def draw(size):
        c = Canvas(size)
        s = size / 22
        c.ring(10 * s, 11 * s, 6.5 * s, 2 * s, BLUE, upper_only=True)
        arrow(c, 3.5 * s, 9 * s, 3.5 * s, 15 * s, 1.8 * s, BLUE)
        c.rect(5 * s, 14 * s, 15 * s, 15.8 * s, DARK)
        if marked:
            alignment_mark(c, s)
        return c
    return draw


def restore_step(marked):
    def draw(size):
        c = Canvas(size)
        s = size / 22
        c.ring(11 * s, 13 * s, 6 * s, 2 * s, GREEN, upper_only=True)
        arrow(c, 17 * s, 13 * s, 17 * s, 18 * s, 1.8 * s, GREEN)
        arrow(c, 8 * s, 7 * s, 3 * s, 7 * s, 1.8 * s, GREEN)
        if marked:
            alignment_mark(c, s)
        return c
    return draw


PICTURES = [
    ('kiv/export-32.png', export, 32),
    ('kiv/export.png', export, 22),
    ('kiv/compare.png', compare, 32),
    ('kiv/fullwindow.png', full_window, 22),
    ('kiv/lock-32px.png', lock, 32),
    ('kiv/terminal-22.png', terminal, 22),
    ('kiv/button_close.png', close, 16),
    ('kiv/build-32.png', build, 32),
    ('kiv/stop-32.png', stop, 32),
    ('mda/goto.png', goto, 22),
    ('mda/3d.xpm', cube, 22),
    ('cpc/creategroups.png', create_groups, 22),
    ('cpc/setranks.png', set_ranks, 22),
    ('ranks/ranks.png', ranks, 48),
    ('lum/clock.png', clock, 22),
    ('lum/exec.png', main_thread, 22),
    ('lum/thread.png', threads, 22),
    ('lum/openmp.png', openmp, 22),
    ('lum/info.png', info, 22),
    ('lum/call_stats.png', call_stats, 22),
    ('lum/taa_success.png', affinity_success, 22),
    ('lum/volume_green.png', volume(GREEN), 22),
    ('lum/volume_red.png', volume(RED), 22),
    ('lum/comms_matrix.png', comms_matrix, 22),
    ('lum/identity.png', identity, 48),
    ('lum/terminal.png', terminal, 48),
    ('lum/document.png', document, 48),
    ('lum/viewmag+horizontal.png', zoom_horizontal('+'), 32),
    ('lum/viewmag-horizontal.png', zoom_horizontal('-'), 32),
    ('lum/viewmag_vertical.png', zoom_vertical(False), 32),
    ('lum/viewmag_vertical2.png', zoom_vertical(True), 32),
    ('lum/autozoom-vertical.png', autozoom_vertical, 22),
    ('lum/taa_failed.png', affinity_failed, 22),
    ('lum/taa_warning.png', affinity_warning, 22),
    ('lum/taa_info.png', info, 22),
    ('lum/empty.png', empty_frame, 16),
    ('lum/partial_trace.png', partial_trace, 16),
    ('lum/metrics_menu.png', metrics_menu, 22),
    ('lum/metricgraph_resize.png', graph_resize, 22),
    ('lum/remove.png', remove_points(False), 22),
    ('lum/remove_ap.png', remove_points(True), 22),
    ('lum/reset_ap.png', reset_view(True), 22),
    ('lum/restore.png', restore_step(False), 22),
    ('lum/restore_ap.png', restore_step(True), 22),
]


def main():
    for name, draw, size in PICTURES:
        path = os.path.join(HERE, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        rows = draw(size).pixels()
        if name.endswith('.xpm'):
            write_xpm(path, os.path.splitext(os.path.basename(name))[0].replace('3d', 'cube'),
                      rows)
        else:
            write_png(path, rows)


if __name__ == '__main__':
    main()
