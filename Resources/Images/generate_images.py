#!/usr/bin/env python3
"""Draws the embedded images into the folder given by --out and prints their file
names in table order, one per line.

Everything is drawn here from simple shapes: gradients, soft discs, rings, lines and
rounded rectangles. The script runs at every fresh configure, so it stays fast:
pixels are written a row span at a time (bytes.translate over slices does the
blending), per-pixel work is kept to anti-aliased edges and small sprites, and the
PNG rows use the "Up" filter so that repeated rows compress to almost nothing."""
import argparse
import math
import os
import struct
import sys
import zlib

THEMED = [
    "space_nebula", "underwater_depth", "neon_city", "jungle_light", "speaker_wall",
    "modular_synth", "desert_sunset", "cyber_grid", "tape_machine", "piano_macro",
    "crystal_glass", "stage_lights", "vinyl_grooves", "aurora_mountains", "canyon_echo",
    "coral_reef", "drum_machine", "brass_circuits", "cloud_ambient", "control_room",
]
FADERS = ["carbon_block", "channel_led", "chrome_rail", "frosted_glass", "rubber_grip"]
KNOBS = ["brushed_nickel", "copper_studio", "ivory_boutique", "neon_pulse", "stealth_matte"]
METERS = ["amber_classic", "blue_rms", "cyan_led", "peak_red", "spectrum"]
TEMPLATES = [
    "eq_showcase_bg", "guitar_texture_bg", "power_eq_bg",
    "professional_fx_bg", "professional_fx_fader", "professional_fx_knob", "professional_fx_vu",
    "professional_synth_bg", "professional_synth_fader", "professional_synth_knob",
    "professional_synth_vu",
]

NAMES = ([f"kavrino_background_{i:02d}.png" for i in range(1, 51)]
         + [f"kavrino_background_{51 + i}_{t}.png" for i, t in enumerate(THEMED)]
         + [f"kavrino_lib_fader_{n}.png" for n in FADERS]
         + [f"kavrino_lib_knob_{n}.png" for n in KNOBS]
         + [f"kavrino_lib_meter_{n}.png" for n in METERS]
         + [f"kavrino_panel_overlay_{i:02d}.png" for i in range(1, 13)]
         + [f"kavrino_{n}.png" for n in TEMPLATES])

KNOB_SIZE = 128
KNOB_FRAMES = 101
METER_W, METER_FRAME_H, METER_FRAMES = 256, 128, 64


def size_and_type(name):
    """Pixel size and colour type (2 = RGB, 6 = RGBA) of an image."""
    n = name[:-4]
    if n.startswith("kavrino_background_"):
        number = int(n.split("_")[2])
        return (1180, 680, 6) if number <= 50 else (1280, 720, 2)
    if "fader" in n:
        return (92, 138, 6)
    if "knob" in n:
        return (KNOB_SIZE, KNOB_SIZE * KNOB_FRAMES, 6)
    if "meter" in n or n.endswith("_vu"):
        return (METER_W, METER_FRAME_H * METER_FRAMES, 6)
    if n.startswith("kavrino_panel_overlay_"):
        return (640, 220, 6)
    if n in ("kavrino_eq_showcase_bg", "kavrino_guitar_texture_bg"):
        return (1180, 680, 2)
    if n == "kavrino_power_eq_bg":
        return (1000, 750, 6)
    return (1180, 680, 6)


# ---------------------------------------------------------------------------
# Colours

def clamp8(v):
    return 0 if v <= 0 else 255 if v >= 255 else int(v + 0.5)


def hsv(h, s, v, a=255):
    h = (h % 360) / 60.0
    i = int(h)
    f = h - i
    p, q, t = v * (1 - s), v * (1 - s * f), v * (1 - s * (1 - f))
    r, g, b = [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i % 6]
    return (clamp8(r * 255), clamp8(g * 255), clamp8(b * 255), a)


def mix(a, b, t):
    return tuple(clamp8(x + (y - x) * t) for x, y in zip(a, b))


def shade(c, k):
    return (clamp8(c[0] * k), clamp8(c[1] * k), clamp8(c[2] * k)) + tuple(c[3:])


def with_alpha(c, a):
    return (c[0], c[1], c[2], a)


class Rng:
    """A tiny deterministic generator, so that every run draws the same pictures."""

    def __init__(self, seed):
        self.state = (seed * 2654435761 + 12345) & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 4294967296.0

    def uniform(self, a, b):
        return a + (b - a) * self.next()


# ---------------------------------------------------------------------------
# Canvas: 8-bit RGB or RGBA pixels. Drawing "mixes" a colour (alpha included) into
# the pixels by a weight, which is compositing over opaque pixels and plain
# replacement-with-coverage over transparent ones.

_tables = {}
_plot_tables = {}
_buffers = {}


def scratch(key, size):
    """A buffer kept from one picture to the next: fresh memory is slow to touch, and
    the pictures come in a few sizes only. Whatever used it before is overwritten."""
    buffer = _buffers.get(key)
    if buffer is None or len(buffer) != size:
        buffer = _buffers[key] = bytearray(size)
    return buffer


def mix_table(c, w):
    key = (c, int(w * 1024))
    t = _tables.get(key)
    if t is None:
        k = 1.0 - w
        cw = c * w + 0.5
        t = bytes(int(v * k + cw) for v in range(256))
        _tables[key] = t
    return t


class Canvas:
    def __init__(self, w, h, ch, fill, pixels=None, opaque=False):
        self.w, self.h, self.ch = w, h, ch
        self.stride = w * ch
        self.px = pixels if pixels is not None else bytearray(bytes(fill[:ch]) * (w * h))
        # An opaque canvas stays opaque, so drawing leaves its alpha bytes alone.
        self.channels = 3 if opaque else ch

    def span(self, y, x0, x1, col, w=1.0):
        if y < 0 or y >= self.h or w <= 0.0:
            return
        x0 = max(0, int(x0))
        x1 = min(self.w, int(x1))
        if x1 <= x0:
            return
        ch = self.ch
        o0 = (y * self.w + x0) * ch
        o1 = o0 + (x1 - x0) * ch
        p = self.px
        if w >= 0.999:
            p[o0:o1] = bytes(col[:ch]) * (x1 - x0)
        else:
            for c in range(self.channels):
                s = slice(o0 + c, o1, ch)
                p[s] = p[s].translate(mix_table(col[c], w))

    def column(self, x, y0, y1, col, w=1.0):
        if x < 0 or x >= self.w or w <= 0.0:
            return
        y0, y1 = max(0, int(y0)), min(self.h, int(y1))
        if y1 <= y0:
            return
        ch, st = self.ch, self.stride
        o = y0 * st + x * ch
        end = (y1 - 1) * st + x * ch + ch
        p = self.px
        for c in range(ch):
            s = slice(o + c, end, st)
            if w >= 0.999:
                p[s] = bytes((col[c],)) * (y1 - y0)
            else:
                p[s] = p[s].translate(mix_table(col[c], w))

    def rect(self, x0, y0, x1, y1, col, w=1.0):
        colf = col if callable(col) else None
        for y in range(max(0, int(y0)), min(self.h, int(y1))):
            self.span(y, x0, x1, colf(y) if colf else col, w)

    def pixel(self, x, y, col, w):
        if w <= 0.0 or x < 0 or y < 0 or x >= self.w or y >= self.h:
            return
        ch = self.ch
        o = (y * self.w + x) * ch
        p = self.px
        if w >= 0.999:
            p[o:o + ch] = bytes(col[:ch])
        elif ch == 4:
            r, g, b, a = p[o:o + 4]
            p[o:o + 4] = bytes((int(r + (col[0] - r) * w + 0.5), int(g + (col[1] - g) * w + 0.5),
                                int(b + (col[2] - b) * w + 0.5), int(a + (col[3] - a) * w + 0.5)))
        else:
            r, g, b = p[o:o + 3]
            p[o:o + 3] = bytes((int(r + (col[0] - r) * w + 0.5), int(g + (col[1] - g) * w + 0.5),
                                int(b + (col[2] - b) * w + 0.5)))

    def plot(self, points, col):
        """Mixes the colour into many pixels, each (x, y, weight); weights are taken
        in steps of 1/64, which is plenty for anti-aliased edges."""
        p, width, height, ch, channels = self.px, self.w, self.h, self.ch, self.channels
        key = tuple(col[:channels])
        tables = _plot_tables.get(key)
        if tables is None:
            tables = _plot_tables[key] = {}
        for x, y, w in points:
            if w <= 0.0 or x < 0 or y < 0 or x >= width or y >= height:
                continue
            q = int(w * 64 + 0.5)
            t = tables.get(q)
            if t is None:
                t = tables[q] = [mix_table(col[c], min(1.0, q / 64.0)) for c in range(channels)]
            o = (y * width + x) * ch
            if channels == 4:
                t0, t1, t2, t3 = t
                p[o] = t0[p[o]]
                p[o + 1] = t1[p[o + 1]]
                p[o + 2] = t2[p[o + 2]]
                p[o + 3] = t3[p[o + 3]]
            else:
                t0, t1, t2 = t
                p[o] = t0[p[o]]
                p[o + 1] = t1[p[o + 1]]
                p[o + 2] = t2[p[o + 2]]

    def disc(self, cx, cy, r, col, w=1.0):
        """A filled, anti-aliased disc; col may be a function of the row."""
        colf = col if callable(col) else None
        ro, ri = r + 0.5, r - 0.5
        for y in range(max(0, int(math.floor(cy - ro))), min(self.h, int(math.ceil(cy + ro)) + 1)):
            py = y + 0.5 - cy
            if abs(py) >= ro:
                continue
            c = colf(y) if colf else col
            xo = math.sqrt(ro * ro - py * py)
            if ri > 0 and abs(py) < ri:
                xi = math.sqrt(ri * ri - py * py)
                ia = int(math.ceil(cx - xi - 0.5))
                ib = int(math.floor(cx + xi - 0.5))
            else:
                ia = int(round(cx))
                ib = ia - 1
            if ib >= ia:
                self.span(y, ia, ib + 1, c, w)
            ea = int(math.floor(cx - xo - 0.5))
            eb = int(math.ceil(cx + xo - 0.5))
            hypot = math.hypot
            self.plot([(x, y, w * (r + 0.5 - hypot(x + 0.5 - cx, py)))
                       for x in list(range(ea, ia)) + list(range(ib + 1, eb + 1))], c)

    def soft_disc(self, cx, cy, r, col, w, steps=5):
        """A glow: stacked discs, weakest and widest first. The stacking softens the
        edges, so the layers need no anti-aliasing of their own."""
        for k in range(steps):
            rk = r * (1 - k / steps)
            wk = w / steps * (1 + k * 0.35)
            for y in range(max(0, int(cy - rk)), min(self.h, int(cy + rk) + 1)):
                py = y + 0.5 - cy
                if abs(py) < rk:
                    half = math.sqrt(rk * rk - py * py)
                    self.span(y, int(cx - half + 0.5), int(cx + half + 0.5), col, wk)

    def rrect(self, x0, y0, x1, y1, r, col, w=1.0):
        """A filled rounded rectangle on whole-pixel bounds; col may depend on the row."""
        colf = col if callable(col) else None
        r = max(0, min(int(r), (x1 - x0) // 2, (y1 - y0) // 2))
        for y in range(max(0, y0), min(self.h, y1)):
            c = colf(y) if colf else col
            if y < y0 + r:
                cyc = y0 + r
            elif y >= y1 - r:
                cyc = y1 - r
            else:
                self.span(y, x0, x1, c, w)
                continue
            py = y + 0.5 - cyc
            self.span(y, x0 + r, x1 - r, c, w)
            for x in range(x0, x0 + r):
                cov = r + 0.5 - math.hypot(x + 0.5 - (x0 + r), py)
                if cov > 0:
                    self.pixel(x, y, c, w * min(1.0, cov))
                    self.pixel(x1 - 1 - (x - x0), y, c, w * min(1.0, cov))

    def diagonal(self, x0, col, w=1.0):
        """A 45-degree line from (x0, 0) down to the right, one pixel wide."""
        k0, k1 = max(0, -x0), min(self.h, self.w - x0)
        if k1 <= k0:
            return
        ch = self.ch
        step = self.stride + ch
        start = (k0 * self.w + x0 + k0) * ch
        end = start + (k1 - k0 - 1) * step + ch
        p = self.px
        for c in range(ch):
            s = slice(start + c, end, step)
            p[s] = p[s].translate(mix_table(col[c], w))

    def line(self, x0, y0, x1, y1, col, w=1.0):
        """A thin anti-aliased line (two pixels across the minor axis)."""
        steep = abs(y1 - y0) > abs(x1 - x0)
        if steep:
            x0, y0, x1, y1 = y0, x0, y1, x1
        if x0 > x1:
            x0, y0, x1, y1 = x1, y1, x0, y0
        dx = x1 - x0
        g = (y1 - y0) / dx if dx else 0.0
        points = []
        add = points.append
        floor = math.floor
        for x in range(int(floor(x0)), int(math.ceil(x1))):
            y = y0 + g * (x + 0.5 - x0) - 0.5
            yi = int(floor(y))
            f = y - yi
            if steep:
                add((yi, x, w * (1 - f)))
                add((yi + 1, x, w * f))
            else:
                add((x, yi, w * (1 - f)))
                add((x, yi + 1, w * f))
        self.plot(points, col)

    def circle(self, cx, cy, r, col, w=1.0):
        """A thin anti-aliased circle outline."""
        n = int(r * 0.7072) + 1
        limit_r = r * 0.7072
        points = []
        add = points.append
        floor, sqrt = math.floor, math.sqrt
        for axis in (0, 1):
            centre, other, limit = (cx, cy, self.w) if axis == 0 else (cy, cx, self.h)
            for i in range(max(-n, int(-centre) - 1), min(n, int(limit - centre) + 1) + 1):
                ai = int(floor(centre + i))
                da = ai + 0.5 - centre
                if abs(da) > limit_r:
                    continue
                db = sqrt(r * r - da * da)
                for b in (other - db - 0.5, other + db - 0.5):
                    bi = int(floor(b))
                    f = b - bi
                    if axis == 0:
                        add((ai, bi, w * (1 - f)))
                        add((ai, bi + 1, w * f))
                    else:
                        add((bi, ai, w * (1 - f)))
                        add((bi + 1, ai, w * f))
        self.plot(points, col)


# ---------------------------------------------------------------------------
# PNG

def png(width, height, colour_type, pixels, up_filter):
    """A PNG file. With up_filter, a row that differs from the one above is stored as
    its byte differences ("Up"), which suits smooth gradients, and a repeated row as
    zeros; otherwise rows are stored as they are ("None"), which suits the film strips,
    whose frames are mostly runs of equal pixels."""
    stride = width * (4 if colour_type == 6 else 3)
    assert len(pixels) == stride * height
    raw = scratch(("png", stride, height), (stride + 1) * height)
    view = memoryview(pixels)
    if up_filter:
        high = int.from_bytes(b"\x80" * stride, "big")
        low = (high >> 7) * 0x7F
        zero = bytes(stride)
        raw[0] = 2
        raw[1:stride + 1] = view[:stride]
        r = stride + 1
        for o in range(stride, len(pixels), stride):
            raw[r] = 2
            row, above = pixels[o:o + stride], pixels[o - stride:o]
            if row == above:
                raw[r + 1:r + 1 + stride] = zero
            else:
                # Byte-wise (row - above) mod 256 on whole-row integers, without carries.
                a, b = int.from_bytes(row, "big"), int.from_bytes(above, "big")
                raw[r + 1:r + 1 + stride] = (((a | high) - (b & low)) ^ ((a ^ b ^ high) & high)).to_bytes(stride, "big")
            r += stride + 1
    else:
        r = 0
        for o in range(0, len(pixels), stride):
            raw[r] = 0
            raw[r + 1:r + 1 + stride] = view[o:o + stride]
            r += stride + 1
    data = zlib.compress(raw, 6)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(body, zlib.crc32(kind)) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) + chunk(b"IEND", b""))


# ---------------------------------------------------------------------------
# Backgrounds

def gradient_background(w, h, ch, top, bottom, glow, glow_x, glow_y, glow_r, vignette, band=6):
    """A vertical gradient with a soft radial glow and a darkened rim. The horizontal
    distance to the glow is coded into a template row, one code range per channel;
    each band of rows translates the template through its own table."""
    levels = 256 // ch
    reach = max(glow_x, w - glow_x)
    step = reach / (levels - 1)
    codes = []
    for x in range(w):
        q = min(levels - 1, int(abs(x + 0.5 - glow_x) / step + 0.5))
        codes.extend(c * levels + q for c in range(ch))
    template = bytes(codes)
    cy, half_w, half_h = h / 2.0, w / 2.0, h / 2.0
    qs = range(levels)
    # exp(-(dx^2 + dy^2) / r^2) splits into a horizontal and a vertical factor.
    glow_x_part = [math.exp(-((q * step) ** 2) / (glow_r * glow_r)) for q in qs]
    rim_x_part = [((q * step) / half_w) ** 2 * 0.5 for q in qs]
    rim_curve = [1.0 - vignette * (min(1.0, i / 1023.0)) ** 1.5 for i in range(1024)]
    opaque = bytes([255]) * levels
    stride = w * ch
    pixels = scratch(("canvas", w, h, ch), stride * h)
    for y in range(0, h, band):
        yc = min(h - 1, y + band / 2.0)
        base = mix(top, bottom, yc / (h - 1))
        gy = math.exp(-((yc - glow_y) ** 2) / (glow_r * glow_r))
        ry = ((yc - cy) / half_h) ** 2 * 0.5
        g = [gx * gy for gx in glow_x_part]
        v = [rim_curve[min(1023, int((rx + ry) * 1023))] for rx in rim_x_part]
        table = b""
        for c in range(3):
            b0, d = base[c], glow[c] - base[c]
            table += bytes([int((b0 + d * gq) * vq + 0.5) for gq, vq in zip(g, v)])
        if ch == 4:
            table += opaque
        row = template.translate(table.ljust(256, b"\0"))
        n = min(band, h - y)
        pixels[y * stride:(y + n) * stride] = row * n
    return Canvas(w, h, ch, None, pixels, opaque=True)


def grid(canvas, spacing, col, w, x_off=0, y_off=0):
    for x in range(x_off % spacing, canvas.w, spacing):
        canvas.column(x, 0, canvas.h, col, w)
    for y in range(y_off % spacing, canvas.h, spacing):
        canvas.span(y, 0, canvas.w, col, w)


def dots(canvas, spacing, radius, col, w):
    if radius > 2.5:
        for y in range(spacing // 2, canvas.h, spacing):
            for x in range(spacing // 2, canvas.w, spacing):
                canvas.disc(x, y, radius, col, w)
        return
    # One small anti-aliased dot, stamped on a grid.
    reach = int(radius + 1.5)
    sprite = []
    for dy in range(-reach, reach + 1):
        for dx in range(-reach, reach + 1):
            cov = min(1.0, radius + 0.5 - math.hypot(dx, dy))
            if cov > 0:
                sprite.append((dx, dy, w * cov))
    canvas.plot([(x + dx, y + dy, cw)
                 for y in range(spacing // 2, canvas.h, spacing)
                 for x in range(spacing // 2, canvas.w, spacing)
                 for dx, dy, cw in sprite], col)


def rings(canvas, cx, cy, r0, r1, spacing, col, w):
    r = r0
    while r < r1:
        canvas.circle(cx, cy, r, col, w * (1.0 - 0.6 * (r - r0) / max(1, r1 - r0)))
        r += spacing


def waves(canvas, count, y0, y1, amplitude, period, col, w, phase=0.0):
    for i in range(count):
        base = y0 + (y1 - y0) * i / max(1, count - 1)
        prev = None
        for x in range(0, canvas.w + 8, 8):
            y = base + amplitude * math.sin(x / period * 2 * math.pi + phase + i * 0.9)
            if prev is not None:
                canvas.line(prev[0], prev[1], x, y, col, w)
            prev = (x, y)


def bokeh(canvas, rng, count, rmin, rmax, colours, w, area=None):
    x0, y0, x1, y1 = area or (0, 0, canvas.w, canvas.h)
    for i in range(count):
        r = rng.uniform(rmin, rmax)
        canvas.soft_disc(rng.uniform(x0, x1), rng.uniform(y0, y1), r, colours[i % len(colours)],
                         w * rng.uniform(0.4, 1.0), steps=3)


def stars(canvas, rng, count, col):
    for _ in range(count):
        x, y = int(rng.uniform(0, canvas.w)), int(rng.uniform(0, canvas.h))
        canvas.pixel(x, y, col, rng.uniform(0.3, 1.0))


def diagonals(canvas, spacing, col, w):
    for x in range(-canvas.h, canvas.w, spacing):
        canvas.diagonal(x, col, w)
        canvas.diagonal(x + 1, col, w * 0.5)


def bars(canvas, rng, count, floor_y, max_h, col, w):
    width = canvas.w / count
    for i in range(count):
        height = max_h * rng.uniform(0.2, 1.0)
        x = int(i * width + width * 0.2)
        canvas.rrect(x, int(floor_y - height), int(x + width * 0.6), int(floor_y), 4, col, w)


def mountains(canvas, rng, base_y, height, col, ridges=5):
    phases = [rng.uniform(0, 6.28) for _ in range(ridges)]
    for x in range(canvas.w):
        t = x / canvas.w
        y = base_y - height * (0.55 + sum(math.sin(t * (k + 1) * 3.1 + phases[k]) / (k + 1.6)
                                          for k in range(ridges)) * 0.35)
        yi = int(y)
        canvas.column(x, yi + 1, canvas.h, col)
        canvas.pixel(x, yi, col, 1.0 - (y - yi))


def numbered_background(index):
    """Backgrounds 1 to 50: one family of colours per picture and one of eight patterns."""
    w, h = 1180, 680
    rng = Rng(index)
    hue = (index * 47) % 360
    top = hsv(hue, 0.55, 0.16)
    bottom = hsv(hue + 25, 0.65, 0.07)
    glow = hsv(hue + 190 * (index % 2), 0.5, 0.45)
    canvas = gradient_background(w, h, 4, top, bottom, glow,
                                 rng.uniform(0.25, 0.75) * w, rng.uniform(0.2, 0.6) * h,
                                 rng.uniform(220, 420), 0.55)
    accent = hsv(hue + 180, 0.4, 0.9)
    style = index % 8
    if style == 1:
        grid(canvas, 40, accent, 0.08)
    elif style == 2:
        dots(canvas, 34, 1.6, accent, 0.25)
    elif style == 3:
        rings(canvas, w * 0.5, h * 0.55, 60, 640, 52, accent, 0.18)
    elif style == 4:
        waves(canvas, 7, h * 0.35, h * 0.85, 26, 420, accent, 0.3, phase=index)
    elif style == 5:
        bokeh(canvas, rng, 16, 18, 70, [accent, hsv(hue + 40, 0.5, 0.9)], 0.3)
    elif style == 6:
        diagonals(canvas, 48, accent, 0.07)
    elif style == 7:
        bars(canvas, rng, 24, h * 0.92, h * 0.45, with_alpha(accent, 255), 0.12)
    # A quiet header band, the same on every picture, where a title usually sits.
    canvas.rect(0, 0, w, 56, (0, 0, 0, 255), 0.18)
    canvas.span(56, 0, w, accent, 0.25)
    return canvas


def themed_background(number, theme):
    w, h = 1280, 720
    rng = Rng(number * 7 + 3)
    T = {
        "space_nebula": ((10, 8, 30), (3, 2, 10), (120, 60, 170), 0.3, 0.4, 380),
        "underwater_depth": ((10, 70, 110), (2, 12, 30), (60, 170, 200), 0.5, 0.0, 420),
        "neon_city": ((30, 8, 50), (6, 2, 18), (220, 40, 160), 0.5, 0.75, 360),
        "jungle_light": ((30, 80, 30), (6, 24, 10), (200, 230, 120), 0.3, 0.1, 360),
        "speaker_wall": ((34, 34, 36), (12, 12, 14), (70, 70, 76), 0.5, 0.4, 500),
        "modular_synth": ((38, 40, 44), (16, 17, 20), (70, 74, 82), 0.5, 0.3, 520),
        "desert_sunset": ((70, 30, 90), (240, 130, 50), (255, 200, 110), 0.5, 0.62, 260),
        "cyber_grid": ((4, 14, 26), (2, 4, 10), (0, 110, 140), 0.5, 0.6, 420),
        "tape_machine": ((60, 44, 32), (22, 16, 12), (120, 90, 60), 0.5, 0.4, 480),
        "piano_macro": ((26, 22, 20), (6, 5, 5), (90, 70, 50), 0.4, 0.3, 420),
        "crystal_glass": ((150, 200, 230), (60, 100, 150), (235, 250, 255), 0.6, 0.3, 380),
        "stage_lights": ((20, 10, 30), (4, 2, 6), (120, 60, 110), 0.5, 0.05, 380),
        "vinyl_grooves": ((18, 18, 20), (6, 6, 7), (50, 50, 56), 0.5, 0.5, 420),
        "aurora_mountains": ((6, 20, 40), (2, 6, 14), (40, 160, 120), 0.5, 0.3, 480),
        "canyon_echo": ((170, 90, 50), (70, 30, 20), (240, 170, 110), 0.6, 0.3, 380),
        "coral_reef": ((20, 120, 140), (10, 40, 60), (120, 220, 210), 0.4, 0.05, 420),
        "drum_machine": ((30, 30, 34), (10, 10, 12), (70, 60, 50), 0.5, 0.4, 520),
        "brass_circuits": ((46, 34, 16), (14, 10, 5), (170, 120, 50), 0.5, 0.5, 420),
        "cloud_ambient": ((170, 180, 220), (110, 120, 170), (250, 240, 250), 0.4, 0.3, 520),
        "control_room": ((24, 28, 34), (8, 9, 12), (60, 80, 100), 0.5, 0.35, 500),
    }[theme]
    top, bottom, glow, gx, gy, gr = T
    canvas = gradient_background(w, h, 3, top, bottom, glow, gx * w, gy * h, gr, 0.5)

    if theme == "space_nebula":
        bokeh(canvas, rng, 14, 60, 160, [(150, 60, 200), (60, 90, 220), (220, 80, 140)], 0.14)
        stars(canvas, rng, 900, (255, 255, 255))
        for _ in range(30):
            canvas.soft_disc(rng.uniform(0, w), rng.uniform(0, h), 3, (220, 230, 255), 0.8, steps=3)
    elif theme == "underwater_depth":
        waves(canvas, 6, 30, 200, 14, 300, (160, 230, 255), 0.25)
        for _ in range(40):
            canvas.circle(rng.uniform(0, w), rng.uniform(200, h), rng.uniform(3, 12), (200, 240, 255), 0.5)
    elif theme == "neon_city":
        bars(canvas, rng, 22, h * 0.7, h * 0.45, (12, 4, 20), 0.9)
        horizon = int(h * 0.7)
        canvas.span(horizon, 0, w, (255, 60, 200), 0.9)
        for i in range(1, 12):
            y = horizon + int((h - horizon) * (i / 11.0) ** 1.8)
            canvas.span(y, 0, w, (255, 60, 200), 0.45)
        for i in range(-20, 21):
            canvas.line(w / 2 + i * 18, horizon, w / 2 + i * 120, h, (60, 220, 255), 0.45)
    elif theme == "jungle_light":
        for i in range(7):
            x = 120 + i * 170
            canvas.line(x, 0, x + 260, h, (240, 250, 190), 0.18)
            canvas.line(x + 3, 0, x + 263, h, (240, 250, 190), 0.12)
        bokeh(canvas, rng, 30, 10, 50, [(200, 240, 120), (90, 180, 70)], 0.25)
    elif theme == "speaker_wall":
        for row in range(2):
            for col in range(5):
                cx, cy = 160 + col * 240, 200 + row * 330
                canvas.disc(cx, cy, 110, (20, 20, 22))
                rings(canvas, cx, cy, 30, 108, 9, (90, 90, 96), 0.5)
                canvas.disc(cx, cy, 30, (48, 48, 52))
    elif theme == "modular_synth":
        for col in range(8):
            canvas.rect(20 + col * 157, 20, 20 + col * 157 + 148, h - 20, (52, 54, 60), 0.8)
        dots(canvas, 52, 7, (14, 14, 16), 0.9)
        dots(canvas, 52, 3, (150, 150, 160), 0.8)
    elif theme == "desert_sunset":
        canvas.soft_disc(w * 0.5, h * 0.62, 110, (255, 220, 140), 1.0, steps=6)
        mountains(canvas, rng, h * 0.78, 120, (60, 24, 40))
        mountains(canvas, rng, h * 0.9, 70, (30, 12, 22))
    elif theme == "cyber_grid":
        grid(canvas, 48, (0, 220, 255), 0.14)
        canvas.span(int(h * 0.6), 0, w, (0, 240, 255), 0.7)
    elif theme == "tape_machine":
        for cx in (w * 0.3, w * 0.7):
            canvas.disc(cx, h * 0.45, 190, (30, 22, 18))
            rings(canvas, cx, h * 0.45, 70, 188, 8, (110, 80, 60), 0.35)
            canvas.disc(cx, h * 0.45, 60, (170, 160, 150))
            canvas.disc(cx, h * 0.45, 14, (30, 22, 18))
        canvas.rect(0, int(h * 0.8), w, h, (40, 30, 24), 0.9)
    elif theme == "piano_macro":
        top_y = int(h * 0.55)
        white = 52
        for i in range(w // white + 1):
            canvas.rect(i * white + 2, top_y, (i + 1) * white - 2, h,
                        lambda y: mix((250, 248, 240), (200, 196, 186), (y - top_y) / (h - top_y)))
        for i in range(w // white + 1):
            if i % 7 in (0, 1, 3, 4, 5):
                x = (i + 1) * white - 16
                canvas.rect(x, top_y, x + 32, top_y + int((h - top_y) * 0.62), (14, 12, 12))
    elif theme == "crystal_glass":
        for i in range(10):
            canvas.line(rng.uniform(0, w), 0, rng.uniform(0, w), h, (255, 255, 255), 0.35)
        bokeh(canvas, rng, 24, 20, 80, [(255, 255, 255), (200, 230, 255)], 0.3)
    elif theme == "stage_lights":
        colours = [(255, 80, 80), (80, 140, 255), (255, 220, 90), (200, 90, 255)]
        for i in range(6):
            x = 110 + i * 210
            for k in range(7):
                canvas.line(x, 20, x - 180 + k * 60, h, colours[i % 4], 0.08)
            canvas.soft_disc(x, 24, 36, colours[i % 4], 1.0, steps=5)
        canvas.rect(0, int(h * 0.86), w, h, (10, 6, 12), 0.85)
    elif theme == "vinyl_grooves":
        canvas.disc(w * 0.5, h * 0.5, 340, (12, 12, 13))
        rings(canvas, w * 0.5, h * 0.5, 120, 338, 8, (70, 70, 76), 0.45)
        canvas.disc(w * 0.5, h * 0.5, 110, (180, 40, 50))
        canvas.disc(w * 0.5, h * 0.5, 8, (10, 10, 10))
    elif theme == "aurora_mountains":
        stars(canvas, rng, 500, (230, 240, 255))
        waves(canvas, 10, 140, 280, 40, 520, (90, 255, 170), 0.2)
        mountains(canvas, rng, h * 0.8, 190, (10, 18, 30))
        mountains(canvas, rng, h * 0.92, 90, (4, 8, 14))
    elif theme == "canyon_echo":
        rings(canvas, w * 0.5, h * 0.45, 40, 800, 60, (255, 220, 170), 0.22)
        mountains(canvas, rng, h * 0.75, 220, (110, 50, 30))
        mountains(canvas, rng, h * 0.9, 110, (60, 24, 16))
    elif theme == "coral_reef":
        waves(canvas, 5, 20, 140, 10, 260, (200, 255, 250), 0.3)
        bokeh(canvas, rng, 16, 30, 90, [(255, 120, 110), (255, 170, 90), (230, 90, 160)], 0.35,
              area=(0, h * 0.6, w, h))
        for _ in range(40):
            canvas.circle(rng.uniform(0, w), rng.uniform(0, h * 0.7), rng.uniform(3, 10), (220, 255, 255), 0.5)
    elif theme == "drum_machine":
        for row in range(2):
            for col in range(8):
                x, y = 80 + col * 142, 280 + row * 180
                lit = (col + row * 3) % 5 == 0
                canvas.rrect(x, y, x + 120, y + 150, 14, (220, 120, 50) if lit else (60, 60, 66))
                canvas.rrect(x + 6, y + 6, x + 114, y + 40, 8, (255, 255, 255), 0.12)
        canvas.rect(60, 60, w - 60, 220, (16, 16, 18), 0.8)
    elif theme == "brass_circuits":
        gold = (200, 150, 60)
        for _ in range(60):
            x, y = rng.uniform(0, w), rng.uniform(0, h)
            length = rng.uniform(60, 300)
            if rng.next() < 0.5:
                canvas.rect(x, y, x + length, y + 2, gold, 0.55)
                canvas.disc(x + length, y + 1, 5, gold, 0.8)
            else:
                canvas.rect(x, y, x + 2, y + length, gold, 0.55)
                canvas.disc(x + 1, y + length, 5, gold, 0.8)
    elif theme == "cloud_ambient":
        bokeh(canvas, rng, 12, 80, 220, [(255, 255, 255), (230, 220, 250)], 0.35)
    elif theme == "control_room":
        canvas.rect(0, int(h * 0.62), w, h, (30, 32, 38), 0.9)
        for i in range(40):
            x = 40 + i * 30
            canvas.rect(x, int(h * 0.66), x + 12, int(h * 0.66) + 120, (14, 14, 16))
            level = rng.uniform(0.2, 1.0)
            canvas.rect(x + 2, int(h * 0.66 + 118 - 116 * level), x + 10, int(h * 0.66) + 118, (80, 220, 120))
        for i in range(3):
            sx = 80 + i * 390
            canvas.rrect(sx, 70, sx + 340, 330, 10, (10, 14, 20))
            prev = None
            for x in range(sx + 12, sx + 330, 4):
                y = 200 + (70 - i * 15) * math.sin((x - sx) / (40.0 + i * 14)) * math.exp(-(x - sx) / 400.0)
                if prev:
                    canvas.line(prev[0], prev[1], x, y, (80, 200, 255), 0.9)
                prev = (x, y)
    return canvas


def panel_section(canvas, x0, y0, x1, y1, fill, border, title=None):
    canvas.rrect(x0 + 3, y0 + 5, x1 + 3, y1 + 5, 12, (0, 0, 0, 255), 0.35)
    canvas.rrect(x0, y0, x1, y1, 12, border)
    canvas.rrect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 11, fill)
    if title is not None:
        canvas.rrect(x0 + 1, y0 + 1, x1 - 1, y0 + 30, 11, title)
        canvas.span(y0 + 30, x0 + 1, x1 - 1, border)


def professional_background(accent, base_hue):
    w, h = 1180, 680
    canvas = gradient_background(w, h, 4, hsv(base_hue, 0.25, 0.12), hsv(base_hue, 0.3, 0.06),
                                 hsv(base_hue, 0.35, 0.2), w * 0.5, h * 0.3, 520, 0.45)
    fill, border, title = (30, 34, 36, 255), shade(accent, 0.55), (38, 43, 46, 255)
    canvas.rect(0, 0, w, 64, (14, 16, 17, 255))
    canvas.span(64, 0, w, accent, 0.8)
    panel_section(canvas, 24, 88, 400, 360, fill, border, title)
    panel_section(canvas, 420, 88, 800, 360, fill, border, title)
    panel_section(canvas, 820, 88, 1156, 360, fill, border, title)
    panel_section(canvas, 24, 384, 880, 656, fill, border, title)
    panel_section(canvas, 900, 384, 1156, 656, fill, border, title)
    return canvas


def eq_showcase_background():
    w, h = 1180, 680
    canvas = gradient_background(w, h, 3, (16, 22, 30), (6, 8, 12), (30, 60, 80), w * 0.5, h * 0.45, 480, 0.4)
    x0, y0, x1, y1 = 60, 90, w - 60, h - 90
    canvas.rrect(x0, y0, x1, y1, 14, (8, 12, 16))
    for f in (20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000):
        x = x0 + (x1 - x0) * math.log10(f / 20) / 3
        canvas.column(int(x), y0 + 8, y1 - 8, (90, 140, 170), 0.25)
    for k in range(1, 8):
        canvas.span(y0 + (y1 - y0) * k // 8, x0 + 8, x1 - 8, (90, 140, 170), 0.2 if k != 4 else 0.45)
    prev = None
    for x in range(x0 + 8, x1 - 8, 3):
        t = (x - x0) / (x1 - x0)
        g = (50 * math.exp(-((t - 0.25) / 0.07) ** 2) - 60 * math.exp(-((t - 0.55) / 0.05) ** 2)
             + 40 * math.exp(-((t - 0.82) / 0.1) ** 2))
        y = (y0 + y1) / 2 - g * (y1 - y0) / 240
        if prev:
            canvas.line(prev[0], prev[1], x, y, (80, 220, 255), 1.0)
            canvas.line(prev[0], prev[1] + 1, x, y + 1, (80, 220, 255), 0.5)
        prev = (x, y)
    return canvas


def guitar_texture_background():
    w, h = 1180, 680
    rng = Rng(99)
    canvas = gradient_background(w, h, 3, (120, 70, 34), (70, 36, 16), (170, 110, 60), w * 0.4, h * 0.5, 520, 0.5)
    for i in range(40):
        y0 = rng.uniform(0, h)
        waves_col = (60, 30, 12) if i % 3 else (180, 120, 70)
        prev = None
        amp, period, phase = rng.uniform(2, 9), rng.uniform(300, 900), rng.uniform(0, 6.3)
        for x in range(0, w + 10, 10):
            y = y0 + amp * math.sin(x / period * 6.283 + phase)
            if prev:
                canvas.line(prev[0], prev[1], x, y, waves_col, 0.25)
            prev = (x, y)
    canvas.disc(w * 0.62, h * 0.5, 150, (24, 14, 8))
    rings(canvas, w * 0.62, h * 0.5, 152, 180, 5, (230, 210, 170), 0.6)
    return canvas


def power_eq_background():
    w, h = 1000, 750
    canvas = gradient_background(w, h, 4, (26, 20, 36), (8, 6, 12), (80, 40, 110), w * 0.5, h * 0.25, 420, 0.5)
    canvas.rect(0, 0, w, 70, (10, 8, 14, 255), 0.8)
    canvas.span(70, 0, w, (200, 90, 255, 255), 0.8)
    canvas.rrect(40, 100, w - 40, 470, 14, (8, 6, 12, 255))
    grid_col = (160, 110, 220, 255)
    for k in range(1, 10):
        canvas.column(40 + (w - 80) * k // 10, 108, 462, grid_col, 0.18)
    for k in range(1, 6):
        canvas.span(100 + 370 * k // 6, 48, w - 48, grid_col, 0.18)
    for i in range(6):
        panel_section(canvas, 40 + i * 155, 500, 40 + i * 155 + 140, 720, (24, 20, 32, 255), (90, 60, 120, 255))
    # The analyser's trace history and a fine grain over the whole picture: the file the program
    # writes from this picture must reach the size by which it tells a whole file from a damaged one.
    rng = Rng(1750)
    for i in range(24):
        prev = None
        level, tilt = rng.uniform(300, 430), rng.uniform(-0.12, 0.02)
        for x in range(48, w - 47, 6):
            y = level + tilt * (x - 48) + rng.uniform(-14, 14)
            if prev:
                canvas.line(prev[0], prev[1], x, y, (200, 90, 255, 255), 0.22)
            prev = (x, y)
    stars(canvas, rng, 40000, (64, 46, 88, 255))
    return canvas


# ---------------------------------------------------------------------------
# Knob film strips: 101 square frames, the pointer turning from -135 to +135 degrees
# with a lit arc following it. Geometry is shared by every strip; only colours differ.

class KnobGeometry:
    def __init__(self, size=KNOB_SIZE, frames=KNOB_FRAMES):
        self.size, self.frames = size, frames
        # Every length below is drawn for 128 pixels and scales with the frame.
        self.scale = s = size / KNOB_SIZE
        c = size / 2.0
        self.centre = c
        self.track_in, self.track_out = 51.0 * s, 57.0 * s
        ring = []
        for y in range(size):
            for x in range(size):
                dx, dy = x + 0.5 - c, y + 0.5 - c
                d = math.hypot(dx, dy)
                cov = min(1.0, self.track_out + 0.5 - d, d - self.track_in + 0.5)
                if cov > 0:
                    angle = math.degrees(math.atan2(dx, -dy))
                    # Half a pixel of the arc's length, in degrees at this radius.
                    half = math.degrees(0.5 / d)
                    ring.append((angle, half, (y * size + x) * 4, cov))
        ring.sort(key=lambda r: r[0] + r[1])
        self.ring = ring
        self.pointers = [self._pointer(self.angle(k)) for k in range(frames)]

    def angle(self, frame):
        return -135.0 + 270.0 * frame / (self.frames - 1)

    def _pointer(self, angle):
        a = math.radians(angle)
        ux, uy = math.sin(a), -math.cos(a)
        c = self.centre
        s = self.scale
        r1, r2, half_width = 14.0 * s, 38.0 * s, 2.4 * s
        x1, y1, x2, y2 = c + ux * r1, c + uy * r1, c + ux * r2, c + uy * r2
        mask = []
        for y in range(int(min(y1, y2) - 4), int(max(y1, y2) + 5)):
            for x in range(int(min(x1, x2) - 4), int(max(x1, x2) + 5)):
                px, py = x + 0.5 - x1, y + 0.5 - y1
                t = max(0.0, min(r2 - r1, px * ux + py * uy))
                d = math.hypot(px - ux * t, py - uy * t)
                cov = min(1.0, half_width + 0.5 - d)
                if cov > 0:
                    mask.append(((y * self.size + x) * 4, cov))
        return mask


def knob_strip(geometry, style):
    size = geometry.size
    c = geometry.centre
    s = geometry.scale
    body_top, body_bottom = style["body"]
    canvas = Canvas(size, size, 4, with_alpha(shade(body_bottom, 0.3), 0))
    canvas.soft_disc(c + 1 * s, c + 3 * s, 50 * s, (0, 0, 0, 150), 1.0, steps=3)
    track = style["track"]
    for _, _, o, cov in geometry.ring:
        canvas.pixel((o // 4) % size, o // 4 // size, track, cov)
    for k in range(11):
        a = math.radians(-135 + 27 * k)
        canvas.disc(c + 61 * s * math.sin(a), c - 61 * s * math.cos(a), 1.9 * s, style["tick"])
    canvas.disc(c, c, 45 * s,
                lambda y: with_alpha(mix(body_top, body_bottom, min(1.0, max(0.0, (y - c + 45 * s) / (90.0 * s)))), 255))
    if style.get("cap"):
        canvas.disc(c, c, 12 * s, style["cap"])

    lit_colour = style["arc"]
    pointer = style["pointer"]
    work = bytearray(canvas.px)
    ring = geometry.ring
    start = -135.0
    committed = 0
    frame_size = size * size * 4
    strip = scratch(("knob", size), frame_size * geometry.frames)

    def light(buffer, o, weight):
        for ch in range(3):
            v = buffer[o + ch]
            buffer[o + ch] = int(v + (lit_colour[ch] - v) * weight + 0.5)

    for k in range(geometry.frames):
        angle = geometry.angle(k)
        if k > 0:
            # Pixels that the arc now covers along its whole width go into the work buffer.
            while committed < len(ring) and ring[committed][0] + ring[committed][1] <= angle:
                a, half, o, _ = ring[committed]
                committed += 1
                if a >= start - half:
                    light(work, o, min(1.0, (a - start) / (2 * half) + 0.5))
        f0 = k * frame_size
        strip[f0:f0 + frame_size] = work
        if k > 0:
            # The arc's moving end, partly covered.
            i = committed
            while i < len(ring) and ring[i][0] + ring[i][1] < angle + 2.5:
                a, half, o, _ = ring[i]
                if start - half <= a and a - half < angle:
                    cov = min(1.0, (angle - a) / (2 * half) + 0.5) * min(1.0, (a - start) / (2 * half) + 0.5)
                    if cov > 0:
                        light(strip, f0 + o, cov)
                i += 1
        for o, cov in geometry.pointers[k]:
            for ch in range(f0 + o, f0 + o + 3):
                v = strip[ch]
                strip[ch] = int(v + (pointer[ch - f0 - o] - v) * cov + 0.5)
    return strip


KNOB_STYLES = {
    "brushed_nickel": dict(body=((200, 204, 208), (110, 114, 120)), track=(40, 42, 46, 255),
                           arc=(240, 244, 250), pointer=(30, 32, 36), tick=(180, 184, 190, 220), brushed=True),
    "copper_studio": dict(body=((214, 140, 90), (120, 62, 32)), track=(44, 30, 24, 255),
                          arc=(255, 160, 80), pointer=(250, 235, 220), tick=(200, 140, 100, 220), brushed=True),
    "ivory_boutique": dict(body=((246, 238, 218), (196, 184, 160)), track=(70, 60, 50, 255),
                           arc=(210, 170, 80), pointer=(60, 40, 30), tick=(230, 220, 200, 220),
                           cap=(210, 170, 80, 255)),
    "neon_pulse": dict(body=((50, 44, 70), (18, 14, 30)), track=(30, 20, 44, 255),
                       arc=(255, 60, 220), pointer=(70, 240, 255), tick=(255, 60, 220, 200)),
    "stealth_matte": dict(body=((54, 56, 60), (20, 21, 23)), track=(26, 27, 29, 255),
                          arc=(150, 154, 160), pointer=(245, 245, 245), tick=(110, 112, 118, 220)),
    "professional_fx": dict(body=((70, 78, 82), (26, 30, 32)), track=(20, 24, 26, 255),
                            arc=(40, 210, 230), pointer=(230, 250, 255), tick=(40, 210, 230, 200)),
    "professional_synth": dict(body=((82, 74, 70), (32, 28, 26)), track=(26, 22, 20, 255),
                               arc=(255, 140, 40), pointer=(255, 240, 225), tick=(255, 140, 40, 200)),
}


# ---------------------------------------------------------------------------
# Meter strips: 64 frames of 256 x 128, a horizontal bar lit further in each frame.

def meter_strip(style):
    w, fh = METER_W, METER_FRAME_H
    panel_colour = style["panel"]
    panel = Canvas(w, fh, 4, with_alpha(panel_colour, 0))
    panel.rrect(2, 2, w - 2, fh - 2, 12, with_alpha(shade(panel_colour, 1.8), 255))
    panel.rrect(4, 4, w - 4, fh - 4, 10,
                lambda y: with_alpha(mix(shade(panel_colour, 1.3), panel_colour, y / fh), 255))
    kind = style["kind"]
    segments, gap = style.get("segments", 28), style.get("gap", 2)
    if kind == "spectrum":
        segments, gap = 24, 2
    if kind == "continuous":
        x0, x1 = 18, w - 18
        seg_w = (x1 - x0) // segments
    else:
        seg_w = (w - 36 + gap) // segments
        x0 = (w - (seg_w * segments - gap)) // 2
        x1 = x0 + seg_w * segments - gap
    well = with_alpha(shade(panel_colour, 0.45), 255)
    bar_y0, bar_y1 = 34, 90
    if kind == "spectrum":
        bar_y0, bar_y1 = 18, 92
    panel.rrect(x0 - 5, bar_y0 - 5, x1 + 5, bar_y1 + 5, 5, well)
    # The scale under the bar.
    for s in range(0, segments + 1, 4):
        x = min(x0 + s * (x1 - x0) // segments, x1 - 2)
        panel.rect(x, 100, x + 2, 110, with_alpha(style["scale"], 255))
    base = bytes(panel.px)
    stride = w * 4
    colour_at = style["colour"]
    well_px = bytes(well)
    rows = {}

    def bar_row(level, highlight):
        """The bar's pixels from x0 to x1 for one row."""
        key = (level, highlight)
        row = rows.get(key)
        if row is None:
            out = bytearray(well_px * (x1 - x0))
            if kind == "continuous":
                lit_px = int(round(level * (x1 - x0)))
                for x in range(x1 - x0):
                    col = colour_at(x / (x1 - x0))
                    if x >= lit_px:
                        col = shade(col, 0.18)
                    elif highlight:
                        col = mix(col, (255, 255, 255), 0.35)
                    out[x * 4:x * 4 + 4] = bytes(col) + b"\xff"
            else:
                lit = int(round(level * segments))
                for s in range(segments):
                    col = colour_at((s + 0.5) / segments)
                    if s >= lit:
                        col = shade(col, 0.16)
                    elif highlight:
                        col = mix(col, (255, 255, 255), 0.3)
                    xa = s * seg_w
                    out[xa * 4:(xa + seg_w - gap) * 4] = (bytes(col) + b"\xff") * (seg_w - gap)
            row = rows[key] = bytes(out)
        return row

    bands = segments
    band_w = seg_w
    band_shape = [0.55 + 0.45 * math.sin(b * 0.55 + 0.6) * math.cos(b * 0.21) for b in range(bands)]
    band_lit = {}
    band_dim = {}
    for y in range(bar_y0, bar_y1):
        col = colour_at((bar_y1 - y) / (bar_y1 - bar_y0))
        band_lit[y] = (bytes(col) + b"\xff") * (band_w - gap)
        band_dim[y] = (bytes(shade(col, 0.14)) + b"\xff") * (band_w - gap)

    frame_size = len(base)
    strip = scratch(("meter",), frame_size * METER_FRAMES)
    for k in range(METER_FRAMES):
        level = k / (METER_FRAMES - 1)
        f0 = k * frame_size
        strip[f0:f0 + frame_size] = base
        if kind == "spectrum":
            for b in range(bands):
                height = int(round(level * band_shape[b] * (bar_y1 - bar_y0)))
                o = f0 + bar_y0 * stride + (x0 + b * band_w) * 4
                for y in range(bar_y0, bar_y1):
                    strip[o:o + (band_w - gap) * 4] = band_dim[y] if bar_y1 - y > height else band_lit[y]
                    o += stride
        else:
            for y in range(bar_y0, bar_y1):
                o = f0 + y * stride + x0 * 4
                strip[o:o + (x1 - x0) * 4] = bar_row(level, y < bar_y0 + 6)
    return strip


def ramp(*stops):
    def colour(t):
        t = max(0.0, min(1.0, t)) * (len(stops) - 1)
        i = min(int(t), len(stops) - 2)
        return mix(stops[i], stops[i + 1], t - i)
    return colour


METER_STYLES = {
    "amber_classic": dict(kind="continuous", panel=(30, 24, 16), scale=(200, 160, 90),
                          colour=ramp((170, 90, 10), (255, 170, 40), (255, 220, 120))),
    "blue_rms": dict(kind="continuous", panel=(14, 18, 30), scale=(90, 120, 200),
                     colour=ramp((20, 60, 160), (60, 140, 255), (170, 210, 255))),
    "cyan_led": dict(kind="segments", segments=20, gap=4, panel=(10, 20, 24), scale=(60, 170, 190),
                     colour=ramp((0, 170, 190), (40, 240, 255), (200, 255, 255))),
    "peak_red": dict(kind="segments", segments=28, gap=2, panel=(20, 20, 22), scale=(150, 150, 150),
                     colour=ramp((40, 200, 80), (40, 220, 80), (240, 220, 40), (255, 50, 40))),
    "spectrum": dict(kind="spectrum", panel=(12, 12, 20), scale=(80, 80, 120),
                     colour=ramp((60, 80, 255), (60, 220, 200), (250, 240, 80), (255, 80, 60))),
    "professional_fx": dict(kind="segments", segments=32, gap=2, panel=(18, 22, 24), scale=(40, 180, 200),
                            colour=ramp((20, 160, 180), (40, 220, 240), (230, 250, 255))),
    "professional_synth": dict(kind="segments", segments=32, gap=2, panel=(24, 20, 18), scale=(200, 120, 50),
                               colour=ramp((220, 110, 30), (255, 150, 40), (255, 70, 40))),
}


# ---------------------------------------------------------------------------
# Fader caps and panel overlays

def fader_cap(style):
    w, h = 92, 138
    body_top, body_bottom = style["body"]
    canvas = Canvas(w, h, 4, with_alpha(body_bottom, 0))
    x0, y0, x1, y1 = 16, 10, 76, 128
    canvas.rrect(x0 + 2, y0 + 4, x1 + 2, y1 + 4, 9, (0, 0, 0, 110))
    alpha = style.get("alpha", 255)
    canvas.rrect(x0, y0, x1, y1, 9, with_alpha(style.get("edge", shade(body_bottom, 0.6)), max(alpha, 200)))
    bands = style.get("bands")
    if bands:
        colour = ramp(*bands)
        canvas.rrect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 8, lambda y: with_alpha(colour((y - y0) / (y1 - y0)), alpha))
    else:
        canvas.rrect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 8,
                     lambda y: with_alpha(mix(body_top, body_bottom, (y - y0) / (y1 - y0)), alpha))
    if style.get("checks"):
        for y in range(y0 + 4, y1 - 4, 2):
            for x in range(x0 + 4 + (y // 2) % 2 * 2, x1 - 4, 4):
                canvas.rect(x, y, x + 2, y + 2, (255, 255, 255, 255), 0.06)
    mid = (y0 + y1) // 2
    for dy in style.get("ridges", ()):
        canvas.rect(x0 + 8, mid + dy, x1 - 8, mid + dy + 1, (0, 0, 0, 255), 0.45)
        canvas.rect(x0 + 8, mid + dy + 1, x1 - 8, mid + dy + 2, (255, 255, 255, 255), 0.2)
    line = style.get("line", (20, 20, 20))
    canvas.rect(x0 + 4, mid - 2, x1 - 4, mid + 2, with_alpha(line, 255))
    if style.get("glow"):
        canvas.rect(x0 + 4, mid - 4, x1 - 4, mid + 4, with_alpha(line, 255), 0.35)
    canvas.rect(x0 + 3, y0 + 2, x1 - 3, y0 + 3, (255, 255, 255, 255), 0.35)
    return canvas


FADER_STYLES = {
    "carbon_block": dict(body=((58, 60, 64), (24, 25, 28)), checks=True, line=(200, 200, 205)),
    "channel_led": dict(body=((70, 72, 78), (34, 35, 40)), line=(60, 255, 120), glow=True),
    "chrome_rail": dict(body=((240, 240, 244), (120, 122, 128)), line=(30, 30, 34),
                        bands=((250, 250, 252), (150, 152, 158), (235, 236, 240), (110, 112, 118), (200, 202, 208))),
    "frosted_glass": dict(body=((240, 246, 255), (190, 205, 225)), alpha=130, edge=(255, 255, 255),
                          line=(255, 255, 255)),
    "rubber_grip": dict(body=((50, 50, 52), (28, 28, 30)), line=(230, 120, 40),
                        ridges=(-40, -32, -24, -16, 14, 22, 30, 38)),
    "professional_fx": dict(body=((74, 82, 86), (30, 34, 36)), line=(40, 210, 230), glow=True,
                            ridges=(-30, -22, 20, 28)),
    "professional_synth": dict(body=((86, 78, 74), (36, 32, 30)), line=(255, 140, 40), glow=True,
                               ridges=(-30, -22, 20, 28)),
}


def panel_overlay(index):
    w, h = 640, 220
    hue = (index * 29 + 190) % 360
    fill = hsv(hue, 0.35, 0.14, 190 - (index % 4) * 20)
    border = hsv(hue, 0.5, 0.65, 230)
    canvas = Canvas(w, h, 4, with_alpha(fill, 0))
    radius = 10 + (index % 3) * 6
    canvas.rrect(6, 6, w - 6, h - 6, radius, border)
    canvas.rrect(8, 8, w - 8, h - 8, radius - 2, fill)
    if index % 2 == 0:
        header = hsv(hue, 0.45, 0.3, 210)
        canvas.rrect(8, 8, w - 8, 44, radius - 2, header)
        canvas.rect(8, 44, w - 8, 46, border)
    if index % 3 == 1:
        for x, y in ((24, 24), (w - 24, 24), (24, h - 24), (w - 24, h - 24)):
            canvas.disc(x, y, 5, hsv(hue, 0.2, 0.75, 255))
            canvas.disc(x, y, 2, hsv(hue, 0.2, 0.35, 255))
    if index % 4 == 3:
        canvas.rect(w // 2 - 1, 56, w // 2 + 1, h - 24, border)
    return canvas


# ---------------------------------------------------------------------------

def draw(name, knob_geometry):
    width, height, colour_type = size_and_type(name)
    n = name[len("kavrino_"):-4]
    if n.startswith("background_"):
        parts = n.split("_")
        number = int(parts[1])
        canvas = numbered_background(number) if number <= 50 else themed_background(number, "_".join(parts[2:]))
        pixels = canvas.px
    elif n.startswith("lib_knob_") or n.endswith("_knob"):
        pixels = knob_strip(knob_geometry(), KNOB_STYLES[n[len("lib_knob_"):] if n.startswith("lib_") else n[:-5]])
    elif n.startswith("lib_meter_") or n.endswith("_vu"):
        pixels = meter_strip(METER_STYLES[n[len("lib_meter_"):] if n.startswith("lib_") else n[:-3]])
    elif n.startswith("lib_fader_") or n.endswith("_fader"):
        pixels = fader_cap(FADER_STYLES[n[len("lib_fader_"):] if n.startswith("lib_") else n[:-6]]).px
    elif n.startswith("panel_overlay_"):
        pixels = panel_overlay(int(n.split("_")[-1])).px
    elif n == "eq_showcase_bg":
        pixels = eq_showcase_background().px
    elif n == "guitar_texture_bg":
        pixels = guitar_texture_background().px
    elif n == "power_eq_bg":
        pixels = power_eq_background().px
    elif n == "professional_fx_bg":
        pixels = professional_background((40, 210, 230, 255), 190).px
    elif n == "professional_synth_bg":
        pixels = professional_background((255, 140, 40, 255), 25).px
    else:
        raise ValueError(name)
    strip = height > 2 * width
    return png(width, height, colour_type, pixels, up_filter=not strip)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    stamp = os.path.join(args.out, ".drawn-by")
    me = open(__file__, "rb").read()
    fresh = not os.path.exists(stamp) or open(stamp, "rb").read() != me

    geometry = []

    def knob_geometry():
        if not geometry:
            geometry.append(KnobGeometry())
        return geometry[0]

    for name in NAMES:
        path = os.path.join(args.out, name)
        if fresh or not os.path.exists(path):
            with open(path + ".part", "wb") as f:
                f.write(draw(name, knob_geometry))
            os.replace(path + ".part", path)
    with open(stamp, "wb") as f:
        f.write(me)
    print("\n".join(NAMES))
    return 0


if __name__ == "__main__":
    sys.exit(main())
