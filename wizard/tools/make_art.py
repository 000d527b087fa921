#!/usr/bin/env python3
"""Draws the wizard's own pictures: the 100x200 banner (134), the 86x86
speaker, microphone and camera (137, 138, 141) and the program icon (128,
16x16 and 32x32). Run once; the results are committed under res/."""
import math
import struct
import sys


def bmp24(width, height, pixel):
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - width * 3)
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + 40 + len(data), 0, 0, 54) + header + data


def icon_image(size, pixel):
    xor = bytearray()
    for y in range(size - 1, -1, -1):
        for x in range(size):
            r, g, b, a = pixel(x, y)
            xor += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = b"\0" * (mask_stride * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + bytes(xor) + mask


def ico(sizes, pixel):
    images = [icon_image(s, lambda x, y, s=s: pixel(x / s, y / s)) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, img in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    return out + b"".join(images)


BACK = (236, 240, 246)
INK = (40, 70, 130)
ACCENT = (230, 140, 40)


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def banner(x, y):
    t = y / 199
    c = mix((30, 60, 120), (90, 150, 210), t)
    # Concentric waves from the lower left: the tuning theme.
    d = math.hypot(x + 20, 200 - y)
    if int(d) % 24 < 3:
        c = mix(c, (255, 255, 255), 0.5)
    return c


def speaker(x, y):
    cx, cy = 43, 43
    if 14 <= x <= 30 and 30 <= y <= 56:
        return INK
    if 30 <= x <= 48 and abs(y - cy) <= (x - 30) + 13:
        return INK
    d = math.hypot(x - 40, y - cy)
    for r in (28, 36):
        if x > 52 and abs(d - r) < 1.6:
            return ACCENT
    return BACK


def microphone(x, y):
    if math.hypot(x - 43, y - 28) <= 13 or (30 <= x <= 56 and 28 <= y <= 46 and math.hypot(x - 43, y - 46) <= 13):
        return INK
    d = math.hypot(x - 43, y - 46)
    if y >= 46 and abs(d - 19) < 1.6:
        return ACCENT
    if 41 <= x <= 45 and 65 <= y <= 74:
        return ACCENT
    if 30 <= x <= 56 and 74 <= y <= 77:
        return ACCENT
    return BACK


def camera(x, y):
    if 12 <= x <= 60 and 26 <= y <= 62:
        d = math.hypot(x - 36, y - 44)
        if d <= 11:
            return ACCENT if d <= 6 else (255, 255, 255)
        return INK
    if 60 < x <= 76 and abs(y - 44) <= (x - 60) * 0.8 + 4:
        return INK
    return BACK


def program_icon(u, v):
    d = math.hypot(u - 0.5, v - 0.5)
    if d > 0.48:
        return (0, 0, 0, 0)
    c = mix((30, 60, 120), (90, 150, 210), v)
    if 0.14 < d < 0.22 or 0.30 < d < 0.36:
        c = ACCENT
    return c + (255,)


def main(folder):
    for name, w, h, fn in (("banner.bmp", 100, 200, banner), ("speaker.bmp", 86, 86, speaker),
                           ("microphone.bmp", 86, 86, microphone), ("camera.bmp", 86, 86, camera)):
        with open(f"{folder}/{name}", "wb") as f:
            f.write(bmp24(w, h, fn))
    with open(f"{folder}/TarvoTuning.ico", "wb") as f:
        f.write(ico((16, 32), program_icon))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
