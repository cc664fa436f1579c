#!/usr/bin/env python3
"""Makes the sample deployment's pictures from its settings.

    make_skins.py <deployment folder> <output folder>

Copies config/cg.txt and draws every picture it asks for: the launcher
background with soft per-pixel-alpha edges, the launcher button pictures
(normal, pressed, hover) of each button link, the sprite sheet whose pieces
the [gamePic%d] sections describe, the logo, and the unused downarrow.jpg.
Standard library only; the JPEG is converted by ImageMagick when present.
"""
import configparser
import math
import os
import shutil
import struct
import subprocess
import sys
import zlib


# --- Canvas ---------------------------------------------------------------

class Canvas:
    """Straight-alpha RGBA pixels with coverage-based shape filling."""

    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.px = [list(fill) for _ in range(width * height)]

    def blend(self, x, y, rgb, alpha):
        if not (0 <= x < self.width and 0 <= y < self.height) or alpha <= 0:
            return
        p = self.px[y * self.width + x]
        a0 = p[3] / 255.0
        a = alpha + a0 * (1 - alpha)
        if a <= 0:
            return
        for i in range(3):
            p[i] = (rgb[i] * alpha + p[i] * a0 * (1 - alpha)) / a
        p[3] = a * 255

    def shape(self, box, distance, colour, opacity=1.0):
        """Fills where distance(u, v) < 0, anti-aliased over one pixel.
        colour is an (r, g, b) tuple or a function of (x, y)."""
        x0, y0, x1, y1 = (int(math.floor(v)) for v in box)
        for y in range(max(y0, 0), min(y1 + 1, self.height)):
            for x in range(max(x0, 0), min(x1 + 1, self.width)):
                d = distance(x + 0.5, y + 0.5)
                cover = min(1.0, max(0.0, 0.5 - d))
                if cover > 0:
                    rgb = colour(x, y) if callable(colour) else colour
                    self.blend(x, y, rgb, cover * opacity)

    def paste(self, other, left, top):
        for y in range(other.height):
            for x in range(other.width):
                self.px[(top + y) * self.width + left + x] = list(other.px[y * other.width + x])

    def png(self, path):
        raw = bytearray()
        for y in range(self.height):
            raw.append(0)
            for p in self.px[y * self.width:(y + 1) * self.width]:
                raw.extend(max(0, min(255, int(round(c)))) for c in p)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                    chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


# --- Distance functions ----------------------------------------------------

def rounded_rect(x, y, w, h, r):
    cx, cy, hx, hy = x + w / 2, y + h / 2, w / 2 - r, h / 2 - r

    def d(u, v):
        qx, qy = abs(u - cx) - hx, abs(v - cy) - hy
        outside = math.hypot(max(qx, 0), max(qy, 0))
        return outside + min(max(qx, qy), 0) - r
    return d


def circle(cx, cy, r):
    return lambda u, v: math.hypot(u - cx, v - cy) - r


def segment(ax, ay, bx, by, half_width):
    def d(u, v):
        px, py, dx, dy = u - ax, v - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
        return math.hypot(px - t * dx, py - t * dy) - half_width
    return d


def union(*parts):
    return lambda u, v: min(p(u, v) for p in parts)


def ring(inner):
    return lambda u, v: abs(inner(u, v)) - 0.8


def lerp(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


# --- Glyphs on buttons -----------------------------------------------------

WHITE = (245, 240, 225)
GOLD = (250, 200, 90)


def glyph(kind, cx, cy, s):
    """Distance function of a small symbol of size s centred at (cx, cy)."""
    w = max(0.9, s * 0.09)
    if kind == "close":
        return union(segment(cx - s / 3, cy - s / 3, cx + s / 3, cy + s / 3, w),
                     segment(cx - s / 3, cy + s / 3, cx + s / 3, cy - s / 3, w))
    if kind == "minimise":
        return segment(cx - s / 3, cy + s / 4, cx + s / 3, cy + s / 4, w)
    if kind == "maximise":
        return ring(rounded_rect(cx - s / 3, cy - s / 3, 2 * s / 3, 2 * s / 3, 0.5))
    if kind == "restore":
        return union(ring(rounded_rect(cx - s / 3, cy - s / 6, s / 2, s / 2, 0.5)),
                     segment(cx - s / 6, cy - s / 3, cx + s / 3, cy - s / 3, w),
                     segment(cx + s / 3, cy - s / 3, cx + s / 3, cy + s / 6, w))
    if kind == "tray":
        return union(segment(cx, cy - s / 3, cx, cy + s / 8, w),
                     segment(cx - s / 5, cy - s / 12, cx, cy + s / 8, w),
                     segment(cx + s / 5, cy - s / 12, cx, cy + s / 8, w),
                     segment(cx - s / 3, cy + s / 3, cx + s / 3, cy + s / 3, w))
    if kind == "fullscreen":
        a, b = s / 3, s / 7
        parts = []
        for sx in (-1, 1):
            for sy in (-1, 1):
                x, y = cx + sx * a, cy + sy * a
                parts += [segment(x, y, x - sx * b, y, w), segment(x, y, x, y - sy * b, w)]
        return union(*parts)
    if kind == "list":
        return lambda u, v: max(v - (cy + s / 5), abs(u - cx) - (cy + s / 5 - v) * 0.7, cy - s / 5 - v)
    if kind == "home":
        top = cy - s / 2.4
        roof = lambda u, v: max(abs(u - cx) * 0.9 - (v - top), v - (cy + 0.5))
        return union(roof, rounded_rect(cx - s / 3.2, cy, s / 1.6, s / 2.6, 1))
    if kind == "chat":
        return union(rounded_rect(cx - s / 2.4, cy - s / 3, s / 1.2, s / 2, s / 8),
                     lambda u, v: max(u - (cx - s / 8), (cx - s / 3) - u, cy + s / 6 - v,
                                      v - (cy + s / 6) - (cx - s / 8 - u)))
    if kind == "coin":
        return union(ring(circle(cx, cy, s / 2.6)), segment(cx, cy - s / 5, cx, cy + s / 5, w))
    if kind == "service":
        return union(ring(lambda u, v: max(math.hypot(u - cx, v - cy) - s / 3, v - cy)),
                     rounded_rect(cx - s / 2.6, cy - s / 12, s / 6, s / 3, 1),
                     rounded_rect(cx + s / 2.6 - s / 6, cy - s / 12, s / 6, s / 3, 1))
    raise ValueError(kind)


STATES = {  # base colour, glyph opacity
    "normal": ((38, 52, 96), 0.85),
    "pressed": ((20, 28, 58), 0.7),
    "hover": ((70, 92, 160), 1.0),
}


def button(width, height, state, kind=None, radius=4, round_shape=False):
    c = Canvas(width, height)
    base, glyph_opacity = STATES[state]
    top, bottom = lerp(base, (255, 255, 255), 0.18), lerp(base, (0, 0, 0), 0.25)
    outline = circle(width / 2, height / 2, min(width, height) / 2 - 0.5) if round_shape \
        else rounded_rect(0.5, 0.5, width - 1, height - 1, radius)
    c.shape((0, 0, width, height), outline, lambda x, y: lerp(top, bottom, y / height))
    c.shape((0, 0, width, height), ring(outline), lerp(GOLD, base, 0.45), 0.8)
    if kind:
        s = min(width, height) * (0.6 if round_shape else 0.62)
        c.shape((0, 0, width, height), glyph(kind, width / 2, height / 2, s), WHITE, glyph_opacity)
    return c


# --- Pictures of the deployment ---------------------------------------------

def launcher_background(width, height, web):
    """Rounded panel with an 8-pixel soft edge, a starry gradient and a dark
    inset for the login page."""
    c = Canvas(width, height)
    panel = rounded_rect(8, 8, width - 16, height - 16, 22)
    night, dusk = (18, 24, 60), (70, 34, 96)
    for y in range(height):
        for x in range(width):
            d = panel(x + 0.5, y + 0.5)
            if d < 0:
                t = (x / width * 0.4 + y / height * 0.6)
                rgb = lerp(night, dusk, t)
                glow = max(0.0, 1 - math.hypot(x - width * 0.3, y - 40) / 260)
                rgb = lerp(rgb, (120, 90, 200), glow * 0.35)
                c.px[y * width + x] = [*rgb, 255 * min(1.0, -d / 1.5 + 0.2)]
            elif d < 8:  # shadow fading to nothing
                c.px[y * width + x] = [0, 0, 0, 120 * (1 - d / 8) ** 2]
    seed = 12345
    for _ in range(140):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        x, y = 20 + seed % (width - 40), 20 + (seed >> 11) % (height - 40)
        c.shape((x - 2, y - 2, x + 2, y + 2), circle(x, y, 0.6 + (seed >> 7) % 3 * 0.3), (255, 250, 220), 0.7)
    c.shape((28, 20, 76, 68), star(52, 44, 20), GOLD)
    x, y, w, h = web
    c.shape((x - 6, y - 6, x + w + 6, y + h + 6), rounded_rect(x - 4, y - 4, w + 8, h + 8, 6), (8, 10, 24), 0.9)
    c.shape((x - 6, y - 6, x + w + 6, y + h + 6), ring(rounded_rect(x - 4, y - 4, w + 8, h + 8, 6)), GOLD, 0.6)
    return c


def star(cx, cy, r):
    def d(u, v):
        a = math.atan2(v - cy, u - cx)
        k = 0.55 + 0.45 * math.cos(5 * (a + math.pi / 2))
        return math.hypot(u - cx, v - cy) - r * (0.45 + 0.55 * k)
    return d


def logo(top, band_height):
    """Opaque, on the title band's own colours: the game window shows the
    logo as a plain bitmap, without its alpha, so transparent corners would
    not let the band through. top is the logo's row in the band."""
    c = Canvas(132, 28)
    for y in range(c.height):
        rgb = lerp(*FRAME_TOP, (top + y) / band_height)
        for x in range(c.width):
            c.px[y * c.width + x] = [*rgb, 255]
    c.shape((0, 0, 132, 28), rounded_rect(0.5, 0.5, 131, 27, 13), lambda x, y: lerp((90, 50, 140), (30, 40, 110), x / 132))
    c.shape((0, 0, 30, 28), star(14, 14, 10), GOLD)
    for i, kind in enumerate(("home", "chat", "coin", "service")):
        c.shape((30 + i * 24, 0, 56 + i * 24, 28), glyph(kind, 42 + i * 24, 14, 14), WHITE, 0.9)
    return c


FRAME_TOP = ((36, 48, 92), (16, 22, 48))


def frame_piece(number, width, height):
    c = Canvas(width, height)
    if number <= 3:  # corners and the title band
        for y in range(height):
            rgb = lerp(*FRAME_TOP, y / height)
            for x in range(width):
                c.px[y * width + x] = [*rgb, 255]
        for x in range(width):
            c.px[x] = [*GOLD, 255]
            c.px[(height - 1) * width + x] = [*lerp(GOLD, FRAME_TOP[1], 0.5), 255]
    else:
        for i in range(width * height):
            c.px[i] = [*FRAME_TOP[1], 255]
        edge = {4: lambda x, y: x == 0, 5: lambda x, y: x == width - 1, 6: lambda x, y: x == 0 or y == height - 1,
                7: lambda x, y: y == height - 1, 8: lambda x, y: x == width - 1 or y == height - 1}[number]
        for y in range(height):
            for x in range(width):
                if edge(x, y):
                    c.px[y * width + x] = [*lerp(GOLD, FRAME_TOP[1], 0.4), 255]
    return c


# --- Settings ----------------------------------------------------------------

def read_settings(path):
    parser = configparser.ConfigParser(strict=False, interpolation=None, comment_prefixes=(";", "#"))
    with open(path, encoding="gbk") as f:
        parser.read_file(f)
    return {name.lower(): {k.lower(): v.strip() for k, v in parser[name].items()} for name in parser.sections()}


def number(section, key, default=0):
    try:
        return int(section.get(key, default))
    except ValueError:
        return default


# Which symbol each button type shows: launcher links and game title buttons.
LINK_GLYPHS = {1: ["service", "coin", "chat", "home"], 2: "minimise", 3: "close"}
GAME_GLYPHS = {5: "close", 6: "maximise", 7: "minimise", 8: "tray", 10: "restore", 11: "fullscreen", 13: "list"}


def main(source, output):
    config_out = os.path.join(output, "config")
    os.makedirs(config_out, exist_ok=True)
    shutil.copyfile(os.path.join(source, "config", "cg.txt"), os.path.join(config_out, "cg.txt"))
    settings = read_settings(os.path.join(source, "config", "cg.txt"))
    glob = settings["global"]

    links = [settings.get(f"link{n}", {}) for n in range(1, number(glob, "linkcount") + 1)]
    web = next(((number(l, "x"), number(l, "y"), number(l, "width"), number(l, "height"))
                for l in links if number(l, "type") == 4), (0, 0, 0, 0))
    launcher_background(640, 420, web).png(os.path.join(config_out, "main1.png"))

    url_symbols = list(LINK_GLYPHS[1])
    for n, link in enumerate(links, start=1):
        kind = number(link, "type")
        if kind not in LINK_GLYPHS:
            continue
        symbol = url_symbols.pop() if kind == 1 else LINK_GLYPHS[kind]
        size = (110, 44) if kind == 1 else (24, 24)
        for state, suffix in (("normal", "n"), ("pressed", "d"), ("hover", "o")):
            button(*size, state, symbol, radius=10, round_shape=kind != 1).png(
                os.path.join(config_out, f"{n}_{suffix}.png"))

    # Each piece is painted where its section puts it; a button piece's
    # symbol comes from the first button that uses it.
    pics = [settings.get(f"gamepic{n}", {}) for n in range(1, number(glob, "piccount") + 1)]
    frame = {number(glob, f"edgeimage{n}", 9): n for n in range(1, 9)}
    symbols = {}
    for n in range(1, number(glob, "gamebuttoncount") + 1):
        b = settings.get(f"gamebutton{n}", {})
        symbols.setdefault(number(b, "image"), GAME_GLYPHS.get(number(b, "type")))
    sheet_w = max(number(p, "x") + number(p, "width") for p in pics) + 2
    sheet_h = max(number(p, "y") + 3 * number(p, "height") + 2 * number(p, "interval") for p in pics) + 2
    sheet = Canvas(sheet_w, sheet_h)
    for index, p in enumerate(pics, start=1):
        x, y, w, h, gap = (number(p, k) for k in ("x", "y", "width", "height", "interval"))
        if index in frame:
            sheet.paste(frame_piece(frame[index], w, h), x, y)
            continue
        for k, state in enumerate(("normal", "pressed", "hover")):
            sheet.paste(button(w, h, state, symbols.get(index)), x, y + k * (h + gap))
    sheet.png(os.path.join(config_out, "style.png"))
    band = pics[number(glob, "edgeimage2", 9) - 1] if 0 < number(glob, "edgeimage2", 9) <= len(pics) else {}
    logo(number(glob, "logy"), number(band, "height", 32)).png(os.path.join(config_out, "logo.png"))

    arrow = Canvas(16, 16, (18, 24, 60, 255))
    arrow.shape((0, 0, 16, 16), glyph("list", 8, 8, 12), WHITE)
    arrow_png = os.path.join(output, "downarrow.png")
    arrow.png(arrow_png)
    jpeg = os.path.join(config_out, "downarrow.jpg")
    if shutil.which("convert"):
        subprocess.run(["convert", arrow_png, jpeg], check=True)
    os.remove(arrow_png)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
