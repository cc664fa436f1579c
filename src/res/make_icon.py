#!/usr/bin/env python3
"""Draws the program icon (resource 128): a rounded blue tile with a gold
play mark, at 16, 32 and 48 pixels, written as a 32-bit ICO file."""
import struct
import sys


def pixel(x, y, size):
    """BGRA of one pixel; coordinates are pixel centres scaled to 0..1."""
    u, v = (x + 0.5) / size, (y + 0.5) / size
    # Rounded square: distance outside the inner rectangle of the corners.
    r = 0.2
    dx, dy = max(abs(u - 0.5) - (0.5 - r), 0), max(abs(v - 0.5) - (0.5 - r), 0)
    edge = r - (dx * dx + dy * dy) ** 0.5
    alpha = max(0.0, min(1.0, edge * size))
    if alpha == 0:
        return (0, 0, 0, 0)
    # Play triangle pointing right.
    inside = 0.34 <= u <= 0.72 and abs(v - 0.5) <= (0.72 - u) * 0.62
    if inside:
        b, g, r_ = 40, 190, 250
    else:
        shade = 1.0 - 0.45 * v
        b, g, r_ = int(200 * shade), int(110 * shade), int(30 * shade)
    return (b, g, r_, int(255 * alpha))


def image(size):
    rows = [b"".join(bytes(pixel(x, y, size)) for x in range(size)) for y in range(size)]
    xor = b"".join(reversed(rows))  # bottom-up
    mask_row = ((size + 31) // 32) * 4
    and_mask = b"\0" * (mask_row * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    return header + xor + and_mask


def main(out):
    sizes = (16, 32, 48)
    images = [image(s) for s in sizes]
    data = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, img in zip(sizes, images):
        data += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    with open(out, "wb") as f:
        f.write(data + b"".join(images))


if __name__ == "__main__":
    main(sys.argv[1])
