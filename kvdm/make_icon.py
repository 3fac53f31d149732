#!/usr/bin/python3
"""Writes res/kvdm.png: the roll call's 64 x 64 window icon, a violet disc
with a white star."""
import math
import os
import struct
import zlib

SIZE = 64


def pixel(x, y):
    cx = cy = (SIZE - 1) / 2
    dx, dy = x - cx, y - cy
    r = math.hypot(dx, dy)
    if r > 30.5:
        return (0, 0, 0, 0)
    alpha = int(255 * min(1.0, 30.5 - r + 0.5))
    # five-pointed star: radius varies with the angle
    a = math.atan2(dy, dx) + math.pi / 2
    k = (a % (2 * math.pi / 5)) / (2 * math.pi / 5)
    star = 9 + 11 * abs(1 - 2 * k) ** 1.6
    if r < star:
        return (255, 255, 255, alpha)
    t = (y / SIZE)
    return (int(139 + 60 * t), int(126 - 40 * t), 199, alpha)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(SIZE)) for y in range(SIZE))
    png = (b"\x89PNG\r\n\x1a\n"
           + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(rows, 9))
           + chunk(b"IEND", b""))
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "res", "kvdm.png")
    with open(out, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
