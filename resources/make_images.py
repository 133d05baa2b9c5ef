#!/usr/bin/env python3
"""Draws the program icon (32 x 32) and the logo (160 x 80) as 16-colour
PNG files. Run it from this directory after changing a picture."""
import struct
import zlib

# The classic 16-colour palette.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, TEAL, GREY, YELLOW, BLUE, CYAN, WHITE = 0, 4, 6, 8, 11, 12, 14, 15


def write_png(path, pixels):
    height, width = len(pixels), len(pixels[0])
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for x in range(0, width, 2):
            right = row[x + 1] if x + 1 < width else 0
            raw.append((row[x] << 4) | right)

    def chunk(kind, data):
        body = kind + data
        return (struct.pack(">I", len(data)) + body +
                struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 4, 3, 0, 0, 0)
    palette = b"".join(bytes(colour) for colour in PALETTE)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"PLTE", palette))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(chunk(b"IEND", b""))


def canvas(width, height, colour):
    return [[colour] * width for _ in range(height)]


def rect(pixels, left, top, right, bottom, colour):
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            pixels[y][x] = colour


def icon():
    # A sheet of script lines with a lightning bolt: a batch that runs.
    p = canvas(32, 32, WHITE)
    rect(p, 4, 2, 25, 29, BLACK)
    rect(p, 5, 3, 24, 28, WHITE)
    for y in range(7, 27, 4):
        rect(p, 8, y, 21 if y % 8 else 17, y + 1, NAVY)
    bolt = [(22, 10), (19, 15), (23, 15), (17, 24), (20, 17), (16, 17)]
    for i, (x, y) in enumerate(bolt):
        rect(p, x, y, x + 5, y + 2, YELLOW if i % 2 else BLUE)
    return p


FONT = {
    "B": ["1110", "1001", "1110", "1001", "1001", "1110"],
    "R": ["1110", "1001", "1110", "1010", "1001", "1001"],
    "I": ["111", "010", "010", "010", "010", "111"],
    "S": ["0111", "1000", "0110", "0001", "0001", "1110"],
    "Q": ["0110", "1001", "1001", "1001", "1011", "0111"],
    "U": ["1001", "1001", "1001", "1001", "1001", "0110"],
    "E": ["1111", "1000", "1110", "1000", "1000", "1111"],
    "L": ["1000", "1000", "1000", "1000", "1000", "1111"],
}


def logo():
    p = canvas(160, 80, NAVY)
    rect(p, 2, 2, 157, 77, TEAL)
    rect(p, 4, 4, 155, 75, NAVY)
    x, scale = 14, 3
    for letter in "BRISQUEL":
        glyph = FONT[letter]
        for row, bits in enumerate(glyph):
            for col, bit in enumerate(bits):
                if bit == "1":
                    rect(p, x + col * scale, 18 + row * scale,
                         x + col * scale + scale - 1,
                         18 + row * scale + scale - 1, YELLOW)
        x += (len(glyph[0]) + 1) * scale
    for i in range(5):
        rect(p, 20 + i * 26, 52, 36 + i * 26, 55, CYAN if i % 2 else WHITE)
    rect(p, 20, 62, 140, 63, GREY)
    return p


if __name__ == "__main__":
    write_png("program_icon.png", icon())
    write_png("company_logo.png", logo())
