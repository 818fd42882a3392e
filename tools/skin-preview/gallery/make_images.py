#!/usr/bin/env python3
"""Draws the gallery's small images into img/ (standard library only)."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def png(name, w, h, f):
    raw = b''.join(b'\x00' + b''.join(bytes(f(x, y)) for x in range(w)) for y in range(h))

    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)

    with open(os.path.join(HERE, 'img', name), 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
                  chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


def rounded(col, w, h, r):
    def f(x, y):
        cx = min(max(x, r), w - 1 - r)
        cy = min(max(y, r), h - 1 - r)
        return col + (255,) if (x - cx) ** 2 + (y - cy) ** 2 <= r * r else (0, 0, 0, 0)
    return f


def arrow(down):
    def f(x, y):
        row = 8 - y if down else y - 1
        return (110, 110, 120, 255) if 2 <= y <= 8 and abs(x - 4.5) <= row / 2 else (0, 0, 0, 0)
    return f


os.makedirs(os.path.join(HERE, 'img'), exist_ok=True)
png('thumb.png', 12, 12, rounded((40, 90, 200), 12, 12, 5))
png('thumb_hot.png', 12, 12, rounded((70, 130, 240), 12, 12, 5))
png('sbthumb.png', 10, 20, rounded((150, 150, 160), 10, 20, 4))
png('arrow.png', 10, 10, arrow(False))
png('arrow_down.png', 10, 10, arrow(True))
png('bar.png', 8, 8, lambda x, y: (60 + y * 12, 170, 90, 255))
png('dot.png', 8, 8, rounded((250, 200, 40), 8, 8, 3))


def check_box(on):
    def f(x, y):
        if x in (0, 13) or y in (0, 13):
            return (120, 128, 140, 255)
        if on and 2 <= x <= 11 and 2 <= y <= 11:
            return (45, 108, 223, 255)
        return (255, 255, 255, 255)
    return f


def radio(on):
    def f(x, y):
        d = ((x - 6.5) ** 2 + (y - 6.5) ** 2) ** 0.5
        if d > 6.5:
            return (0, 0, 0, 0)
        if d > 5.3:
            return (120, 128, 140, 255)
        return (45, 108, 223, 255) if on and d <= 3.2 else (255, 255, 255, 255)
    return f


def frame(x, y):
    # 16 x 16 with rounded corners, a dark edge and a light middle: drawn nine-part with corner 5.
    inside = rounded((90, 110, 140), 16, 16, 5)(x, y)
    if inside[3] == 0:
        return inside
    edge = x < 2 or y < 2 or x > 13 or y > 13
    return (90, 110, 140, 255) if edge else (228, 236, 248, 255)


png('check.png', 14, 14, check_box(False))
png('check_on.png', 14, 14, check_box(True))
png('radio.png', 14, 14, radio(False))
png('radio_on.png', 14, 14, radio(True))
png('frame.png', 16, 16, frame)
png('stripe.png', 8, 16, lambda x, y: (240, 144, 42, 255) if x < 4 else (255, 214, 150, 255))

