#!/usr/bin/env python3
"""Draws the author picture of the import plug-in: a head-and-shoulders silhouette, 128x128 RGBA."""
import struct
import sys
import zlib

SIZE = 128
SAMPLES = 4  # per axis, for anti-aliased edges


def inside(x, y):
    # Head: a circle; shoulders: the top of an ellipse, cut flat at the bottom with round corners.
    if (x - 64.0) ** 2 + (y - 42.0) ** 2 <= 25.0 ** 2:
        return True
    if y > 120.0:
        return False
    dx, dy = (x - 64.0) / 52.0, (y - 126.0) / 52.0
    return dx * dx + dy * dy <= 1.0


def pixel(px, py):
    hits = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            if inside(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES):
                hits += 1
    alpha = round(255 * hits / (SAMPLES * SAMPLES))
    # A slight top-to-bottom shade of slate blue.
    t = py / (SIZE - 1)
    r, g, b = (round(80 - 30 * t), round(104 - 34 * t), round(140 - 40 * t))
    return bytes((r, g, b, alpha)) if alpha else bytes(4)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main(out_path):
    rows = b"".join(b"\x00" + b"".join(pixel(x, y) for x in range(SIZE)) for y in range(SIZE))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA, no interlace
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
           chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    with open(out_path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "ImportBibTeX/resources/author.png")
