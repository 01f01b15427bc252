#!/usr/bin/env python3
"""Synthesises the convolution reverb's five impulse responses into the folder given by
--out and prints their file names, one a line, in the order the program indexes them.

Every response is stereo, 24-bit, 44100 Hz: a few early reflections followed by a
decorrelated noise tail with an exponential decay that darkens as it fades. The noise is
seeded per room, so every run writes the same bytes. Standard library only.
"""

import argparse
import math
import os
import random
import struct
import sys

SAMPLE_RATE = 44100
PEAK = 0.5  # about -6 dBFS

# name, file, seconds, RT60 (s), pre-delay (ms), early reflections (ms, gain), brightness, seed
ROOMS = [
    ("Plate", "Large Plate.aif", 3.07, 2.6, 0.0,
     [(1.1, 0.55), (2.3, 0.45), (3.7, 0.35), (5.2, 0.3), (7.9, 0.25)], 0.85, 1101),
    ("Room", "Large Room.aif", 1.56, 1.1, 4.0,
     [(6.5, 0.8), (9.8, 0.6), (13.1, 0.5), (17.6, 0.4), (23.0, 0.3), (29.4, 0.2)], 0.6, 2203),
    ("Hall", "Large Hall.aif", 3.03, 2.5, 18.0,
     [(21.0, 0.6), (29.5, 0.5), (38.2, 0.45), (47.9, 0.35), (61.3, 0.3), (74.0, 0.2)], 0.5, 3307),
    ("Church", "Large Church.aif", 3.98, 3.6, 30.0,
     [(34.0, 0.5), (52.0, 0.45), (71.5, 0.4), (93.0, 0.3), (118.0, 0.25)], 0.4, 4409),
    ("Gallery", "Gallery.wav", 1.67, 1.3, 9.0,
     [(11.0, 0.7), (15.5, 0.55), (22.0, 0.45), (31.0, 0.35), (40.5, 0.25)], 0.65, 5501),
]


def synthesise(seconds, rt60, predelay_ms, reflections, brightness, seed):
    """Returns two lists of floats (left, right) of round(seconds * rate) samples."""
    rng = random.Random(seed)
    length = int(round(seconds * SAMPLE_RATE))
    # -60 dB after rt60 seconds.
    decay_per_sample = math.exp(math.log(0.001) / (rt60 * SAMPLE_RATE))
    onset = int(predelay_ms * SAMPLE_RATE / 1000.0)
    fade_in = max(1, int(0.004 * SAMPLE_RATE))
    fade_out = int(0.05 * SAMPLE_RATE)
    channels = []
    for channel in range(2):
        out = [0.0] * length
        out[0] = 1.0  # the direct sound
        for time_ms, gain in reflections:
            # The right channel hears each reflection a little later and from another angle.
            offset = time_ms * (1.0 + 0.07 * channel) + rng.uniform(-0.4, 0.4)
            index = int(offset * SAMPLE_RATE / 1000.0)
            if 0 < index < length:
                out[index] += gain * (1.0 if rng.random() < 0.6 else -1.0)
        envelope = 1.0
        state = 0.0
        for i in range(onset, length):
            # The tail gets darker as it decays: the one-pole smoothing grows with time.
            age = (i - onset) / SAMPLE_RATE
            smoothing = 1.0 - brightness * math.exp(-age / (0.5 * rt60))
            smoothing = min(0.95, max(0.05, smoothing))
            state += (1.0 - smoothing) * (rng.gauss(0.0, 1.0) - state)
            ramp = min(1.0, (i - onset) / fade_in)
            tail = 0.35 * state * envelope * ramp
            if i >= length - fade_out:
                tail *= (length - i) / fade_out
            out[i] += tail
            envelope *= decay_per_sample
        channels.append(out)
    peak = max(max(abs(v) for v in c) for c in channels)
    scale = PEAK / peak
    return [[v * scale for v in c] for c in channels]


def pcm24(channels, big_endian):
    frames = bytearray()
    left, right = channels
    full_scale = (1 << 23) - 1
    for a, b in zip(left, right):
        for v in (a, b):
            q = int(round(max(-1.0, min(1.0, v)) * full_scale))
            raw = struct.pack("<i", q)[:3]
            frames += raw[::-1] if big_endian else raw
    return bytes(frames)


def extended80(value):
    """IEEE 754 80-bit extended, as AIFF stores its sample rate."""
    exponent = 16383 + int(math.floor(math.log2(value)))
    mantissa = int(value * (1 << (63 - (exponent - 16383))))
    return struct.pack(">HQ", exponent, mantissa)


def aiff(channels):
    frames = len(channels[0])
    comm = struct.pack(">hIh", 2, frames, 24) + extended80(SAMPLE_RATE)
    data = pcm24(channels, big_endian=True)
    ssnd = struct.pack(">II", 0, 0) + data
    body = b"AIFF"
    body += b"COMM" + struct.pack(">I", len(comm)) + comm
    body += b"SSND" + struct.pack(">I", len(ssnd)) + ssnd
    return b"FORM" + struct.pack(">I", len(body)) + body


def wav(channels):
    data = pcm24(channels, big_endian=False)
    block_align = 2 * 3
    fmt = struct.pack("<HHIIHH", 1, 2, SAMPLE_RATE, SAMPLE_RATE * block_align, block_align, 24)
    body = b"WAVE"
    body += b"fmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"data" + struct.pack("<I", len(data)) + data
    if len(data) % 2:
        body += b"\0"
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    stamp = os.path.join(args.out, ".written-by")
    me = open(__file__, "rb").read()
    fresh = not os.path.exists(stamp) or open(stamp, "rb").read() != me

    for _, file_name, seconds, rt60, predelay, reflections, brightness, seed in ROOMS:
        path = os.path.join(args.out, file_name)
        if fresh or not os.path.exists(path):
            channels = synthesise(seconds, rt60, predelay, reflections, brightness, seed)
            encoded = wav(channels) if file_name.endswith(".wav") else aiff(channels)
            with open(path + ".part", "wb") as f:
                f.write(encoded)
            os.replace(path + ".part", path)
    with open(stamp, "wb") as f:
        f.write(me)
    print("\n".join(room[1] for room in ROOMS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
