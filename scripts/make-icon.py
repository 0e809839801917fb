#!/usr/bin/env python3
"""Writes the program icon as a Windows icon file with eight images: 32x32 and 16x16 at
4 bits, 48/32/16 at 8 bits, 48/32/16 at 32 bits (alpha).

The images come from the program's PNG icons (data/icons/zelvo-16/32/48.png, read through
ImageMagick's convert) when they are there; the palette images take the nearest palette colour.
Otherwise the script draws its own: a cloze card: a white card with a navy frame, a row of text with its keyword
hidden under a red bar, a second row, and a red circle mark. Every colour is one of the sixteen
standard colours, so the palette images show the drawing exactly.

Usage: python3 scripts/make-icon.py [output]   (default src/app/win32/zelvo.ico)
"""
import os
import subprocess
import struct
import sys

# The sixteen standard colours (R, G, B), the palette of the 4-bit and 8-bit images.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
NAVY, GREY, RED, WHITE = (0, 0, 128), (128, 128, 128), (255, 0, 0), (255, 255, 255)
SAMPLES = 4  # supersampling per axis for the alpha of the 32-bit images


def inside_rounded(x, y, x0, y0, x1, y1, r):
    if not (x0 <= x <= x1 and y0 <= y <= y1):
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def colour_at(x, y):
    """The drawing in unit coordinates (0..1, top-left origin); None is transparent."""
    ring = (x - 0.74) ** 2 + (y - 0.66) ** 2
    if 0.07 ** 2 <= ring <= 0.13 ** 2:
        return RED
    if 0.30 <= y <= 0.42:
        if 0.18 <= x <= 0.36 or 0.76 <= x <= 0.82:
            return GREY
        if 0.42 <= x <= 0.70:
            return RED
    if 0.52 <= y <= 0.62 and 0.18 <= x <= 0.52:
        return GREY
    if inside_rounded(x, y, 0.14, 0.22, 0.86, 0.78, 0.04):
        return WHITE
    if inside_rounded(x, y, 0.06, 0.14, 0.94, 0.86, 0.10):
        return NAVY
    return None


def render(size):
    """Rows of (colour or None, alpha 0..255), top row first."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            hits = {}
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at((px + (sx + 0.5) / SAMPLES) / size,
                                  (py + (sy + 0.5) / SAMPLES) / size)
                    hits[c] = hits.get(c, 0) + 1
            opaque = {c: n for c, n in hits.items() if c is not None}
            if not opaque:
                row.append((None, 0))
                continue
            colour = max(opaque, key=opaque.get)
            covered = sum(opaque.values())
            row.append((colour, round(255 * covered / (SAMPLES * SAMPLES))))
        rows.append(row)
    return rows


def palette_256(rows):
    """The sixteen standard colours, then the image's own most frequent colours."""
    counts = {}
    for row in rows:
        for colour, alpha in row:
            if colour is not None and alpha >= 128 and colour not in PALETTE:
                counts[colour] = counts.get(colour, 0) + 1
    own = sorted(counts, key=counts.get, reverse=True)[:256 - len(PALETTE)]
    return (PALETTE + own + [(0, 0, 0)] * 256)[:256]


def nearest(colour, palette):
    return min(range(len(palette)),
               key=lambda i: sum((a - b) ** 2 for a, b in zip(colour, palette[i])))


def from_png(path, size):
    """Rows of (colour or None, alpha) read from a PNG of `size` pixels."""
    raw = subprocess.run(["convert", path, "-resize", f"{size}x{size}!", "-depth", "8", "rgba:-"],
                         check=True, capture_output=True).stdout
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            r, g, b, a = raw[4 * (y * size + x):4 * (y * size + x) + 4]
            row.append(((r, g, b), a) if a else (None, 0))
        rows.append(row)
    return rows


PNG_FOLDER = "data/icons"


def source(size):
    path = os.path.join(PNG_FOLDER, f"zelvo-{size}.png")
    return from_png(path, size) if os.path.exists(path) else render(size)


def padded(data, width_bytes):
    return data + b"\0" * ((4 - width_bytes % 4) % 4)


def and_mask(rows, size):
    out = b""
    for row in reversed(rows):
        bits = bytearray((size + 7) // 8)
        for x, (colour, alpha) in enumerate(row):
            if colour is None or alpha < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        out += padded(bytes(bits), len(bits))
    return out


def pixels(rows, size, bits):
    out = b""
    for row in reversed(rows):
        if bits == 32:
            line = b"".join(struct.pack("BBBB", c[2], c[1], c[0], a) if c else b"\0\0\0\0"
                            for c, a in row)
        else:
            palette = PALETTE if bits == 4 else palette_256(rows)
            indices = [nearest(c, palette) if c and a >= 128 else 0 for c, a in row]
            if bits == 8:
                line = bytes(indices)
            else:
                line = bytes((indices[i] << 4) | indices[i + 1] for i in range(0, size, 2))
        out += padded(line, len(line))
    return out


def image(size, bits):
    rows = source(size)
    colours = {4: 16, 8: 256}.get(bits, 0)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in
                       (PALETTE if bits == 4 else palette_256(rows))[:colours])
    body = pixels(rows, size, bits) + and_mask(rows, size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0, len(body), 0, 0,
                         colours, 0)
    return header + palette + body


def icon(specs):
    images = [image(size, bits) for size, bits in specs]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (size, bits), data in zip(specs, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 16 if bits == 4 else 0, 0, 1,
                           bits, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


SPECS = [(32, 4), (16, 4), (48, 8), (32, 8), (16, 8), (48, 32), (32, 32), (16, 32)]

if __name__ == "__main__":
    target = sys.argv[1] if len(sys.argv) > 1 else "src/app/win32/zelvo.ico"
    with open(target, "wb") as f:
        f.write(icon(SPECS))
