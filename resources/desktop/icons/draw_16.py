#!/usr/bin/env python3
"""Writes 16.png, the icon drawn by hand for 16 px: scaled down, the large icon's dark field
and fine rings merge into a blob, so this size keeps only a lighter field, the compass star
and the satellites, each on whole pixels.
Usage: draw_16.py OUT.png [SCALE]  (SCALE > 1 writes an enlarged copy to look at)"""
import struct
import sys
import zlib

PIXELS = """
..BBBBBBBBBBBB..
.BDDDDDDDDDDDDB.
BDDDDDDssDDDDDDB
BDDDDDDSSDDDGDDB
BDDDDDDSSDDGGGDB
BDDDDDDSSDDDGDDB
BDDDDDSSSSDDDDDB
BDsSSSSWWSSSSsDB
BDsSSSSWWSSSSsDB
BDDDDDSSSSDDDDDB
BDDDDDDSSDDDDDDB
BDDDDDDSSDDDDDDB
BDDDDDDSSDDDDDDB
BDDDDDDssDDDDDDB
.BDDDDDDDDDDDDB.
..BBBBBBBBBBBB..
"""
COLOURS = {
    ".": (0, 0, 0, 0),
    "B": (0x5a, 0x78, 0x96, 255),  # the rim, as the large icon's rings
    "D": (0x22, 0x32, 0x48, 255),  # the field, lighter than the large icon's
    "s": (0x6e, 0x8c, 0xaa, 255),  # the star's tips
    "S": (0xa6, 0xc4, 0xe0, 255),  # the star
    "W": (0xe6, 0xf0, 0xfa, 255),  # its centre
    "G": (0x30, 0xe8, 0x48, 255),  # the satellites
}


def png(rows, scale):
    raw = b"".join(
        b"\0" + b"".join(bytes(COLOURS[c]) * scale for c in row)
        for row in rows for _ in range(scale))
    size = len(rows[0]) * scale

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    head = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


rows = PIXELS.split()
assert len(rows) == 16 and all(len(r) == 16 for r in rows)
with open(sys.argv[1], "wb") as out:
    out.write(png(rows, int(sys.argv[2]) if len(sys.argv) > 2 else 1))
