#!/usr/bin/env python3
"""Writes the sample's small portrait pictures: 24 x 24 PNG files, each a
coloured square with a lighter disc, made from nothing but the standard
library so that anyone can make them again."""

import os
import struct
import zlib

PICTURES = {
    "ada-quillfeather.png": (70, 110, 160),
    "bram-oakhollow.png": (150, 90, 60),
    "delphine-marsk.png": (140, 70, 130),
    "edric-summerlea.png": (170, 140, 50),
}
SIZE = 24


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def picture(colour):
    rows = []
    centre = (SIZE - 1) / 2
    for y in range(SIZE):
        row = bytearray([0])  # filter: none
        for x in range(SIZE):
            inside = (x - centre) ** 2 + (y - centre * 0.8) ** 2 <= (SIZE * 0.3) ** 2
            row += bytes(min(255, c + 80) if inside else c for c in colour)
        rows.append(bytes(row))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    folder = os.path.dirname(os.path.abspath(__file__))
    for name, colour in PICTURES.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(picture(colour))
