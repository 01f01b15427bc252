#!/usr/bin/env python3
"""Makes the installed GUI assets folder in the folder given by --out: the default
control images the component factories ask for, the image library (knob, fader and
meter strips, copied from the embedded images given by --images) and the asset fonts
(copied from the files given by --font). Drawn with the embedded images' canvas, from
simple shapes; files whose bytes would not change are left alone, so that a rebuild
does not touch them."""
import argparse
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Images"))
import generate_images as gi  # noqa: E402

LIBRARY = {
    "Knobs": [f"kavrino_lib_knob_{n}.png" for n in gi.KNOBS],
    "Faders": [f"kavrino_lib_fader_{n}.png" for n in gi.FADERS],
    "Meters": [f"kavrino_lib_meter_{n}.png" for n in gi.METERS],
}

# The sizes the component factories store for the defaults: a knob's and a VU meter's frames are
# 256 x 256, a button's images 256 x 256.
DEFAULT_KNOB_FRAMES = 64
DEFAULT_FRAME = 256


def rgba_png(canvas):
    return gi.png(canvas.w, canvas.h, 6, canvas.px, up_filter=True)


def button(lit):
    w = h = DEFAULT_FRAME
    canvas = gi.Canvas(w, h, 4, (0, 0, 0, 0))
    canvas.rrect(4, 8, w - 4, h, 40, (0, 0, 0, 120))
    edge = (90, 200, 255, 255) if lit else (70, 76, 86, 255)
    top, bottom = ((60, 170, 240), (20, 90, 160)) if lit else ((58, 62, 70), (30, 32, 38))
    canvas.rrect(0, 0, w - 4, h - 8, 40, edge)
    canvas.rrect(8, 8, w - 12, h - 16, 32, lambda y: gi.with_alpha(gi.mix(top, bottom, y / h), 255))
    if lit:
        canvas.rrect(40, 22, w - 44, 52, 14, (255, 255, 255, 60))
    return canvas


def padded_frames(strip, width, frame_height, frames, padded_height):
    """The strip's frames, each centred in a taller transparent frame."""
    row = width * 4
    above = (padded_height - frame_height) // 2
    below = padded_height - frame_height - above
    out = bytearray()
    for k in range(frames):
        out += bytes(row * above)
        out += strip[k * frame_height * row:(k + 1) * frame_height * row]
        out += bytes(row * below)
    return bytes(out)


def light(size, lit, colour=(60, 240, 110)):
    canvas = gi.Canvas(size, size, 4, (0, 0, 0, 0))
    c = size / 2.0
    canvas.disc(c, c, c - 1, (20, 22, 26, 255))
    canvas.disc(c, c, c - 3, gi.with_alpha(colour if lit else gi.shade(colour, 0.25), 255))
    if lit:
        canvas.disc(c - c / 3, c - c / 3, c / 4, (255, 255, 255, 150))
    return canvas


def checkbox(lit):
    size = 32
    canvas = gi.Canvas(size, size, 4, (0, 0, 0, 0))
    canvas.rrect(1, 1, size - 1, size - 1, 6, (120, 128, 140, 255))
    canvas.rrect(3, 3, size - 3, size - 3, 4, (30, 32, 38, 255))
    if lit:
        tick = (90, 220, 140, 255)
        canvas.line(8, 16, 14, 23, tick, 1.0)
        canvas.line(14, 23, 25, 9, tick, 1.0)
        canvas.line(8, 17, 14, 24, tick, 1.0)
        canvas.line(14, 24, 25, 10, tick, 1.0)
    return canvas


def drum_pad(colour):
    size = 120
    canvas = gi.Canvas(size, size, 4, (0, 0, 0, 0))
    canvas.rrect(0, 0, size, size, 12, (16, 17, 20, 255))
    top, bottom = colour
    canvas.rrect(4, 4, size - 4, size - 4, 9, lambda y: gi.with_alpha(gi.mix(top, bottom, y / size), 255))
    canvas.rrect(10, 10, size - 10, 18, 4, (255, 255, 255, 40))
    return canvas


def static_picture():
    size = 300
    canvas = gi.Canvas(size, size, 4, (0, 0, 0, 0))
    canvas.rrect(0, 0, size, size, 14, lambda y: gi.with_alpha(gi.mix((52, 70, 96), (22, 26, 36), y / size), 255))
    gi.mountains(canvas, gi.Rng(7), 230, 90, (70, 110, 150, 255), ridges=3)
    canvas.disc(210, 86, 30, (250, 220, 140, 255))
    return canvas


def default_background():
    canvas = gi.gradient_background(1180, 680, 3, (36, 40, 48), (14, 15, 19), (70, 110, 160), 0.3, 0.2,
                                    520, 0.45)
    gi.grid(canvas, 40, (255, 255, 255, 255), 0.04)
    return canvas


def default_files():
    yield "default_knob.png", lambda: gi.png(
        DEFAULT_FRAME, DEFAULT_FRAME * DEFAULT_KNOB_FRAMES, 6,
        gi.knob_strip(gi.KnobGeometry(size=DEFAULT_FRAME, frames=DEFAULT_KNOB_FRAMES),
                      gi.KNOB_STYLES["stealth_matte"]),
        up_filter=False)
    yield "default_vertfader.png", lambda: rgba_png(gi.fader_cap(gi.FADER_STYLES["chrome_rail"]))
    yield "default_onButton.png", lambda: rgba_png(button(True))
    yield "default_offButton.png", lambda: rgba_png(button(False))
    yield "default_bg.png", lambda: gi.png(1180, 680, 2, default_background().px, up_filter=True)
    yield "default_static.png", lambda: rgba_png(static_picture())
    yield "default_checkbox_on.png", lambda: rgba_png(checkbox(True))
    yield "default_checkbox_off.png", lambda: rgba_png(checkbox(False))
    yield "default_onmeter.png", lambda: rgba_png(light(32, True))
    yield "default_offmeter.png", lambda: rgba_png(light(32, False))
    yield "default_drumpad.png", lambda: rgba_png(drum_pad(((230, 120, 60), (150, 60, 30))))
    yield "default_drumpad_bw.png", lambda: rgba_png(drum_pad(((210, 210, 214), (110, 112, 118))))
    yield "default_vumeter.png", lambda: gi.png(
        gi.METER_W, DEFAULT_FRAME * gi.METER_FRAMES, 6,
        padded_frames(gi.meter_strip(gi.METER_STYLES["cyan_led"]), gi.METER_W, gi.METER_FRAME_H, gi.METER_FRAMES,
                      DEFAULT_FRAME),
        up_filter=False)


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + ".part", "wb") as f:
        f.write(data)
    os.replace(path + ".part", path)


def copy_if_changed(source, target):
    with open(source, "rb") as f:
        write_if_changed(target, f.read())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--images", required=True, help="folder of the drawn embedded images")
    parser.add_argument("--font", action="append", default=[])
    args = parser.parse_args()

    for name, make in default_files():
        write_if_changed(os.path.join(args.out, name), make())
    for kind, names in LIBRARY.items():
        for name in names:
            copy_if_changed(os.path.join(args.images, name), os.path.join(args.out, "Images", kind, name))
    for font in args.font:
        copy_if_changed(font, os.path.join(args.out, "Fonts", os.path.basename(font)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
