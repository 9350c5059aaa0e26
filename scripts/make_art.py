#!/usr/bin/env python3
"""Draws the images compiled into the program (art/*.png).

Everything is drawn here from shapes, so the program carries no outside
artwork. Run again after changing it; the output is the same bytes every time.
Later images are added to ART at the end and to the art target in
Source/CMakeLists.txt.
"""

import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "art")

ACCENT = (3, 158, 220)
PANEL = (152, 149, 164)


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def blend(self, x, y, rgba, cover=1.0):
        if not (0 <= x < self.w and 0 <= y < self.h):
            return
        a = rgba[3] / 255.0 * max(0.0, min(1.0, cover))
        if a <= 0:
            return
        d = self.px[y * self.w + x]
        da = d[3] / 255.0
        oa = a + da * (1 - a)
        for i in range(3):
            d[i] = int(round((rgba[i] * a + d[i] * da * (1 - a)) / oa)) if oa > 0 else 0
        d[3] = int(round(oa * 255))

    def shape(self, inside, colour, box=None):
        """Fills where inside(x, y) holds, 4 x 4 samples per pixel for soft edges."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                hits = sum(inside(x + (i + 0.5) / 4, y + (j + 0.5) / 4) for i in range(4) for j in range(4))
                if hits:
                    c = colour(x, y) if callable(colour) else colour
                    self.blend(x, y, c, hits / 16.0)

    def rounded(self, x, y, w, h, r, colour):
        def inside(px, py):
            if not (x <= px < x + w and y <= py < y + h):
                return False
            cx = min(max(px, x + r), x + w - r)
            cy = min(max(py, y + r), y + h - r)
            return (px - cx) ** 2 + (py - cy) ** 2 <= r * r
        self.shape(inside, colour, (int(x), int(y), int(math.ceil(x + w)), int(math.ceil(y + h))))

    def circle(self, cx, cy, r, colour, hole=0.0):
        def inside(px, py):
            d = (px - cx) ** 2 + (py - cy) ** 2
            return hole * hole <= d <= r * r
        self.shape(inside, colour, (int(cx - r) - 1, int(cy - r) - 1, int(cx + r) + 2, int(cy + r) + 2))

    def polygon(self, points, colour):
        def inside(px, py):
            odd = False
            j = len(points) - 1
            for i in range(len(points)):
                (xi, yi), (xj, yj) = points[i], points[j]
                if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
                    odd = not odd
                j = i
            return odd
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.shape(inside, colour, (int(min(xs)), int(min(ys)), int(max(xs)) + 2, int(max(ys)) + 2))

    def png(self, path):
        raw = b"".join(b"\0" + bytes(c for p in self.px[y * self.w:(y + 1) * self.w] for c in p)
                       for y in range(self.h))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        data = b"\x89PNG\r\n\x1a\n"
        data += chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        data += chunk(b"IDAT", zlib.compress(raw, 9))
        data += chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(data)


def vertical(top, bottom, h, y0=0):
    def colour(x, y):
        t = max(0.0, min(1.0, (y - y0) / max(1, h - 1)))
        return tuple(int(round(top[i] + (bottom[i] - top[i]) * t)) for i in range(4))
    return colour


def slider_thumb():
    c = Canvas(22, 22)
    c.circle(11, 11.5, 10.5, (40, 40, 48, 255))
    c.circle(11, 11, 9.5, vertical((250, 250, 252, 255), (170, 172, 182, 255), 22))
    c.circle(11, 11, 3.0, ACCENT + (255,))
    return c


def disc(c, cx, cy, r):
    """A record: grooves, label in the accent colour."""
    c.circle(cx, cy, r, (24, 24, 30, 255))
    for k in range(6):
        g = r * (0.45 + 0.09 * k)
        c.circle(cx, cy, g + 0.6, (58, 58, 68, 255), hole=g)
    c.circle(cx, cy, r * 0.36, ACCENT + (255,))
    c.circle(cx, cy, r * 0.05, (230, 230, 235, 255))


def splash():
    w, h = 600, 264
    c = Canvas(w, h)
    disc(c, 132, 132, 118)
    disc(c, 468, 132, 118)
    # a waveform bridging the two decks
    for i in range(60):
        x = 190 + i * 3.7
        amp = 16 + 60 * abs(math.sin(i * 0.37)) * (0.5 + 0.5 * math.sin(i * 0.11))
        c.rounded(x, 132 - amp / 2, 2.6, amp, 1.2, (255, 255, 255, 235))
    return c


def cursor():
    c = Canvas(32, 32)
    c.circle(16, 16, 9, (0, 0, 0, 255), hole=7)
    c.circle(16, 16, 8, (255, 255, 255, 255), hole=7.6)
    c.rounded(15, 2, 2, 10, 0.5, (0, 0, 0, 255))
    c.rounded(15, 20, 2, 10, 0.5, (0, 0, 0, 255))
    c.rounded(2, 15, 10, 2, 0.5, (0, 0, 0, 255))
    c.rounded(20, 15, 10, 2, 0.5, (0, 0, 0, 255))
    return c


def icon():
    c = Canvas(64, 64)
    c.rounded(2, 2, 60, 60, 12, vertical(PANEL + (255,), (96, 94, 108, 255), 64))
    disc(c, 32, 32, 24)
    return c


def logo():
    c = Canvas(35, 42, (255, 255, 255, 255))
    disc(c, 17.5, 17.5, 16)
    c.polygon([(6, 36), (29, 36), (17.5, 41)], ACCENT + (255,))
    return c


def record_button(state):
    """110 x 24: a red dot and a tape shape on a bar; brighter over, darker pressed."""
    w, h = 110, 24
    shade = {"normal": 0, "over": 18, "down": -30}[state]
    top = tuple(max(0, min(255, v + shade)) for v in (236, 236, 240)) + (255,)
    bottom = tuple(max(0, min(255, v + shade)) for v in (188, 190, 200)) + (255,)
    c = Canvas(w, h)
    c.rounded(0, 0, w, h, 6, (70, 70, 80, 255))
    c.rounded(1, 1, w - 2, h - 2, 5, vertical(top, bottom, h))
    c.circle(14, 12, 6, (210, 30, 30, 255))
    for i in range(10):
        amp = 4 + 10 * abs(math.sin(i * 0.8))
        c.rounded(30 + i * 7.5, 12 - amp / 2, 3, amp, 1.4, (60, 60, 72, 255))
    return c


def preview_button(pressed):
    """96 x 41: a play triangle over a crossfade; the pressed one is lit in the accent colour."""
    w, h = 96, 41
    c = Canvas(w, h)
    c.rounded(0, 0, w, h, 8, (50, 50, 60, 255))
    face = vertical(ACCENT + (255,), (2, 100, 150, 255), h) if pressed else \
        vertical((240, 240, 244, 255), (180, 182, 194, 255), h)
    c.rounded(1.5, 1.5, w - 3, h - 3, 7, face)
    ink = (255, 255, 255, 255) if pressed else (50, 50, 60, 255)
    c.polygon([(14, 10), (14, 31), (32, 20.5)], ink)
    c.polygon([(44, 30), (84, 10), (84, 14), (44, 34)], ink)
    c.polygon([(44, 10), (84, 30), (84, 34), (44, 14)], ink)
    return c


def main_background():
    """1100 x 850: the dark blue panel behind the main window, rounded corners."""
    w, h, r = 1100, 850, 24
    c = Canvas(w, h)
    for y in range(h):
        t = y / (h - 1)
        row = (int(round(22 + 14 * t)), int(round(38 + 20 * t)), int(round(72 + 30 * t)), 255)
        for x in range(w):
            cx = min(max(x + 0.5, r), w - r)
            cy = min(max(y + 0.5, r), h - r)
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                c.px[y * w + x] = list(row)
    return c


def brand_logo():
    """178 x 17: a wide flat word mark, a row of bars in the accent colour."""
    c = Canvas(178, 17)
    for i in range(22):
        amp = 5 + 11 * abs(math.sin(i * 0.55))
        c.rounded(2 + i * 8, 8.5 - amp / 2, 5, amp, 2, ACCENT + (255,))
    return c


def partner_logo():
    """145 x 30: two small discs and a bar."""
    c = Canvas(145, 30)
    disc(c, 15, 15, 13)
    disc(c, 45, 15, 13)
    c.rounded(66, 11, 76, 8, 4, PANEL + (255,))
    return c


def window_icon():
    """75 x 81: the application's window icon."""
    c = Canvas(75, 81)
    c.rounded(2, 2, 71, 77, 12, vertical(PANEL + (255,), (96, 94, 108, 255), 81))
    disc(c, 37.5, 40.5, 28)
    return c


def prefs_icon(kind):
    """64 x 64: the preferences toolbar's page icons."""
    c = Canvas(64, 64)
    c.rounded(4, 4, 56, 56, 12, vertical((236, 236, 242, 255), (196, 196, 208, 255), 64))
    dark = (60, 60, 72, 255)
    if kind == "general":
        # three sliders
        for i, x in enumerate((18, 32, 46)):
            c.rounded(x - 2, 14, 4, 36, 2, dark)
            knob = (22, 38, 28)[i]
            c.circle(x, knob, 5, ACCENT + (255,))
    elif kind == "tags":
        c.polygon([(14, 20), (38, 20), (52, 32), (38, 44), (14, 44)], ACCENT + (255,))
        c.circle(40, 32, 3.5, (255, 255, 255, 255))
        for y in (27, 32, 37):
            c.rounded(18, y - 1, 14, 2, 1, (255, 255, 255, 255))
    else:
        # a speaker with sound waves
        c.polygon([(14, 26), (22, 26), (32, 16), (32, 48), (22, 38), (14, 38)], dark)
        for r in (8, 14):
            c.shape(lambda px, py, r=r: px > 36 and r - 1.5 <= ((px - 34) ** 2 + (py - 32) ** 2) ** 0.5 <= r,
                    ACCENT + (255,))
    return c


def padlock(linked, pressed):
    """20 x 20: the fade link switch, closed when linked."""
    c = Canvas(20, 20)
    black = (0, 0, 0, 255)
    if pressed:
        orange = (255, 140, 0, 255)
        c.rounded(3, 8, 14, 11, 2, orange)
        c.circle(10, 7 if linked else 5, 5.5, orange, hole=2.5)
    c.rounded(4, 9, 12, 9, 2, black)
    if linked:
        c.shape(lambda px, py: py < 9.5 and 2.5 <= ((px - 10) ** 2 + (py - 7) ** 2) ** 0.5 <= 4.5, black)
    else:
        c.shape(lambda px, py: py < 9.5 and 2.5 <= ((px - 14) ** 2 + (py - 5) ** 2) ** 0.5 <= 4.5 and (py < 5 or px > 14), black)
    c.circle(10, 13, 1.5, (255, 255, 255, 255))
    return c


def cloud_logo():
    """72 x 38: a cloud of three discs over a flat base, in orange."""
    c = Canvas(72, 38)
    orange = (255, 102, 0, 255)
    for cx, cy, r in ((22, 22, 11), (38, 17, 14), (54, 23, 10)):
        c.circle(cx, cy, r, orange)
    c.rounded(10, 22, 54, 12, 6, orange)
    return c


ORANGE = (250, 140, 20)


def transport_button(symbol, down):
    """38 x 31: a white symbol in a grey frame; the down one symbol and frame in orange."""
    w, h = 38, 31
    ink = ORANGE + (255,) if down else (255, 255, 255, 255)
    frame = ORANGE + (255,) if down else (150, 150, 158, 255)
    c = Canvas(w, h)
    c.rounded(0.5, 0.5, w - 1, h - 1, 6, frame)
    c.rounded(2, 2, w - 4, h - 4, 5, vertical((70, 70, 80, 255), (34, 34, 42, 255), h))
    if symbol == "play":
        c.polygon([(14, 8), (14, 23), (26, 15.5)], ink)
    elif symbol == "stop":
        c.rounded(13, 9, 12, 12, 1, ink)
    elif symbol == "forward":
        c.polygon([(10, 9), (10, 22), (19, 15.5)], ink)
        c.polygon([(19, 9), (19, 22), (28, 15.5)], ink)
    elif symbol == "rewind":
        c.polygon([(28, 9), (28, 22), (19, 15.5)], ink)
        c.polygon([(19, 9), (19, 22), (10, 15.5)], ink)
    elif symbol == "volume":
        c.rounded(10, 12, 5, 7, 0.5, ink)
        c.polygon([(14, 12), (21, 7), (21, 24), (14, 19)], ink)
        c.rounded(24, 11, 2, 9, 1, ink)
        c.rounded(28, 8, 2, 15, 1, ink)
    return c


def follow_button(down):
    """60 x 50: an arrow pointing at a bar."""
    w, h = 60, 50
    ink = ORANGE + (255,) if down else (255, 255, 255, 255)
    frame = ORANGE + (255,) if down else (150, 150, 158, 255)
    c = Canvas(w, h)
    c.rounded(0.5, 0.5, w - 1, h - 1, 9, frame)
    c.rounded(3, 3, w - 6, h - 6, 7, vertical((70, 70, 80, 255), (34, 34, 42, 255), h))
    c.rounded(38, 10, 5, 30, 1.5, ink)
    c.rounded(12, 22, 14, 6, 1, ink)
    c.polygon([(24, 15), (34, 25), (24, 35)], ink)
    return c


def transport_background():
    """488 x 87: the transport bar's brushed grey panel."""
    w, h = 488, 87
    c = Canvas(w, h)
    c.rounded(0, 0, w, h, 10, vertical((104, 104, 114, 255), (56, 56, 64, 255), h))
    return c


def transport_display():
    """198 x 68: the dark display panel behind the time and tempo texts."""
    w, h = 198, 68
    c = Canvas(w, h)
    c.rounded(0, 0, w, h, 8, (12, 14, 20, 255))
    c.rounded(2, 2, w - 4, h - 4, 7, vertical((24, 28, 38, 255), (8, 10, 14, 255), h))
    return c


def cue_button(sign, down):
    """60 x 50: a white minus or plus on a dark rounded square; pressed, an orange border."""
    w, h = 60, 50
    c = Canvas(w, h)
    c.rounded(0.5, 0.5, w - 1, h - 1, 9, ORANGE + (255,) if down else (150, 150, 158, 255))
    c.rounded(3, 3, w - 6, h - 6, 7, vertical((70, 70, 80, 255), (34, 34, 42, 255), h))
    white = (255, 255, 255, 255)
    c.rounded(17, 22, 26, 6, 1.5, white)
    if sign == "plus":
        c.rounded(27, 12, 6, 26, 1.5, white)
    return c


def turntable():
    """82 x 54: a white turntable on a transparent ground."""
    w, h = 82, 54
    c = Canvas(w, h)
    white = (255, 255, 255, 255)
    c.rounded(2, 4, 78, 46, 5, (255, 255, 255, 90))
    c.circle(30, 27, 19, white, hole=17.5)
    c.circle(30, 27, 14, white, hole=13)
    c.circle(30, 27, 3.5, white)
    c.polygon([(66, 9), (70, 9), (58, 38), (54, 37)], white)
    c.circle(68, 10, 3.5, white)
    c.rounded(52, 35, 7, 5, 1, white)
    return c


def scratch_play_button(pressed):
    """60 x 60: a play triangle on a dark rounded square, light blue border; pressed in orange."""
    w, h = 60, 60
    c = Canvas(w, h)
    border = ORANGE + (255,) if pressed else (150, 200, 240, 255)
    c.rounded(0.5, 0.5, w - 1, h - 1, 10, border)
    c.rounded(3.5, 3.5, w - 7, h - 7, 8, vertical((70, 70, 80, 255), (30, 30, 38, 255), h))
    c.polygon([(23, 16), (23, 44), (45, 30)], ORANGE + (255,) if pressed else (255, 255, 255, 255))
    return c


def speaker():
    """40 x 24: a loudspeaker with two sound arcs."""
    w, h = 40, 24
    c = Canvas(w, h)
    ink = (40, 40, 48, 255)
    c.rounded(8, 8, 6, 8, 0.5, ink)
    c.polygon([(13, 8), (21, 2), (21, 22), (13, 16)], ink)
    c.shape(lambda px, py: px > 24 and 4.0 <= ((px - 21) ** 2 + (py - 12) ** 2) ** 0.5 <= 5.5, ink)
    c.shape(lambda px, py: px > 24 and 8.0 <= ((px - 21) ** 2 + (py - 12) ** 2) ** 0.5 <= 9.5, ink)
    return c


def segment(c, x0, y0, x1, y1, width, colour):
    """A stroke with round ends from (x0, y0) to (x1, y1)."""
    r = width / 2.0
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def inside(px, py):
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / length2))
        qx, qy = x0 + t * dx - px, y0 + t * dy - py
        return qx * qx + qy * qy <= r * r
    box = (int(min(x0, x1) - r) - 1, int(min(y0, y1) - r) - 1, int(max(x0, x1) + r) + 2, int(max(y0, y1) + r) + 2)
    c.shape(inside, colour, box)


def arc(c, cx, cy, rx, ry, start, end, width, colour):
    """A stroke along an ellipse from angle start to end (degrees, clockwise from 3 o'clock, y down)."""
    steps = max(4, int(abs(end - start) / 12))
    points = [(cx + rx * math.cos(math.radians(start + (end - start) * i / steps)),
               cy + ry * math.sin(math.radians(start + (end - start) * i / steps))) for i in range(steps + 1)]
    r = width / 2.0

    def inside(px, py):
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            dx, dy = bx - ax, by - ay
            l2 = dx * dx + dy * dy
            t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / l2))
            qx, qy = ax + t * dx - px, ay + t * dy - py
            if qx * qx + qy * qy <= r * r:
                return True
        return False
    box = (int(cx - rx - r) - 1, int(cy - ry - r) - 1, int(cx + rx + r) + 2, int(cy + ry + r) + 2)
    c.shape(inside, colour, box)


def letters(c, text, x, base, size, width, colour):
    """Writes text in a small stroke face (only the letters the art needs); returns the end x."""
    cap, xh = size, size * 0.7
    for ch in text:
        if ch == " ":
            x += size * 0.35
            continue
        if ch == "A":
            w = size * 0.72
            segment(c, x, base, x + w / 2, base - cap, width, colour)
            segment(c, x + w / 2, base - cap, x + w, base, width, colour)
            segment(c, x + w * 0.22, base - cap * 0.36, x + w * 0.78, base - cap * 0.36, width, colour)
        elif ch in "dg":
            w = size * 0.58
            arc(c, x + w / 2 - width / 4, base - xh / 2, w / 2 - width / 4, xh / 2, 0, 360, width, colour)
            if ch == "d":
                segment(c, x + w, base - cap, x + w, base, width, colour)
            else:
                segment(c, x + w, base - xh, x + w, base + size * 0.12, width, colour)
                arc(c, x + w / 2, base + size * 0.12, w / 2, size * 0.22, 0, 150, width, colour)
        elif ch == "o":
            w = size * 0.6
            arc(c, x + w / 2, base - xh / 2, w / 2, xh / 2, 0, 360, width, colour)
        elif ch == "n":
            w = size * 0.56
            segment(c, x, base - xh, x, base, width, colour)
            arc(c, x + w / 2, base - xh + w / 2, w / 2, w / 2, 180, 360, width, colour)
            segment(c, x + w, base - xh + w / 2, x + w, base, width, colour)
        elif ch in "Ss":
            h = cap if ch == "S" else xh
            w = size * (0.62 if ch == "S" else 0.5)
            r = h / 4
            arc(c, x + w / 2, base - h + r, w / 2, r, -20, -270, width, colour)
            arc(c, x + w / 2, base - r, w / 2, r, -90, 160, width, colour)
        x += w + size * 0.22
    return x


def magnifier(ink):
    """20 x 14: a magnifying glass with a small drop-down triangle at its lower left."""
    c = Canvas(20, 14)
    c.circle(11.5, 5.5, 4.6, ink, hole=3.1)
    segment(c, 14.6, 8.6, 18.2, 12.2, 2.2, ink)
    c.polygon([(0.5, 9.0), (6.5, 9.0), (3.5, 12.5)], ink)
    return c


def clear_disc(disc_colour):
    """16 x 16: a grey disc with a white cross."""
    c = Canvas(16, 16)
    c.circle(8, 8, 7.8, disc_colour)
    white = (255, 255, 255, 255)
    segment(c, 5.2, 5.2, 10.8, 10.8, 1.8, white)
    segment(c, 10.8, 5.2, 5.2, 10.8, 1.8, white)
    return c


def add_songs_button(state):
    """102 x 24: a light grey rounded button, a plus sign and "Add Songs"; the down one in orange."""
    w, h = 102, 24
    c = Canvas(w, h)
    if state == "down":
        top, bottom, frame = (255, 190, 110, 255), ORANGE + (255,), (190, 100, 10, 255)
    else:
        lift = 6 if state == "over" else 0
        top = tuple(min(255, v + lift) for v in (246, 246, 246)) + (255,)
        bottom = tuple(min(255, v + lift) for v in (214, 214, 218)) + (255,)
        frame = (140, 140, 146, 255)
    c.rounded(0, 0, w, h, 6, frame)
    c.rounded(1, 1, w - 2, h - 2, 5, vertical(top, bottom, h))
    black = (0, 0, 0, 255)
    c.rounded(7, 11, 11, 2.2, 0.6, black)
    c.rounded(11.4, 6.6, 2.2, 11, 0.6, black)
    letters(c, "Add Songs", 24, 16.5, 10.5, 1.45, black)
    return c


ART = [
    ("slider_thumb.png", slider_thumb),
    ("splash.png", splash),
    ("cursor.png", cursor),
    ("icon.png", icon),
    ("about_logo.png", logo),
    ("record_normal.png", lambda: record_button("normal")),
    ("record_over.png", lambda: record_button("over")),
    ("record_down.png", lambda: record_button("down")),
    ("preview_normal.png", lambda: preview_button(False)),
    ("preview_down.png", lambda: preview_button(True)),
    ("main_background.png", main_background),
    ("brand_logo.png", brand_logo),
    ("partner_logo.png", partner_logo),
    ("window_icon.png", window_icon),
    ("prefs_general.png", lambda: prefs_icon("general")),
    ("prefs_tags.png", lambda: prefs_icon("tags")),
    ("prefs_audio.png", lambda: prefs_icon("audio")),
    ("link_off.png", lambda: padlock(False, False)),
    ("link_off_down.png", lambda: padlock(False, True)),
    ("link_on.png", lambda: padlock(True, False)),
    ("link_on_down.png", lambda: padlock(True, True)),
    ("soundcloud_logo.png", cloud_logo),
    ("transport_play_normal.png", lambda: transport_button("play", False)),
    ("transport_play_down.png", lambda: transport_button("play", True)),
    ("transport_stop_normal.png", lambda: transport_button("stop", False)),
    ("transport_stop_down.png", lambda: transport_button("stop", True)),
    ("transport_forward_normal.png", lambda: transport_button("forward", False)),
    ("transport_forward_down.png", lambda: transport_button("forward", True)),
    ("transport_rewind_normal.png", lambda: transport_button("rewind", False)),
    ("transport_rewind_down.png", lambda: transport_button("rewind", True)),
    ("transport_volume_normal.png", lambda: transport_button("volume", False)),
    ("transport_volume_down.png", lambda: transport_button("volume", True)),
    ("follow_normal.png", lambda: follow_button(False)),
    ("follow_down.png", lambda: follow_button(True)),
    ("transport_background.png", transport_background),
    ("transport_display.png", transport_display),
    ("cue_minus_normal.png", lambda: cue_button("minus", False)),
    ("cue_minus_down.png", lambda: cue_button("minus", True)),
    ("cue_plus_normal.png", lambda: cue_button("plus", False)),
    ("cue_plus_down.png", lambda: cue_button("plus", True)),
    ("turntable.png", turntable),
    ("scratch_play_normal.png", lambda: scratch_play_button(False)),
    ("scratch_play_down.png", lambda: scratch_play_button(True)),
    ("speaker.png", speaker),
    ("search_filter_normal.png", lambda: magnifier((140, 140, 140, 255))),
    ("search_filter_over.png", lambda: magnifier((80, 80, 80, 255))),
    ("search_clear_normal.png", lambda: clear_disc((192, 192, 192, 255))),
    ("search_clear_over.png", lambda: clear_disc((128, 128, 128, 255))),
    ("add_songs_normal.png", lambda: add_songs_button("normal")),
    ("add_songs_over.png", lambda: add_songs_button("over")),
    ("add_songs_down.png", lambda: add_songs_button("down")),
]


def main():
    os.makedirs(ROOT, exist_ok=True)
    for name, draw in ART:
        draw().png(os.path.join(ROOT, name))


if __name__ == "__main__":
    main()
