#!/usr/bin/env python3
"""Tells where two PNG screenshots of the game differ.

    scripts/image_diff.py A.png B.png [COUNT]

Prints the count of differing pixels, their bounding box and the first COUNT of them (default 8)
with both colours; exits 0 when the pictures are the same pixel for pixel, 1 when they differ, 2
when a file cannot be read. Reads the 8-bit RGB and RGBA PNGs the game writes, with nothing but
Python's own zlib.
"""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, chunks, header = 8, [], None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos : pos + 4])
        kind = data[pos + 4 : pos + 8]
        body = data[pos + 8 : pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace != 0:
        raise ValueError(f"{path}: only 8-bit RGB or RGBA PNGs without interlacing are read")
    raw = zlib.decompress(b"".join(chunks))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def main():
    if len(sys.argv) not in (3, 4):
        sys.stderr.write(__doc__)
        return 2
    shown = int(sys.argv[3]) if len(sys.argv) == 4 else 8
    try:
        a, b = read_png(sys.argv[1]), read_png(sys.argv[2])
    except (OSError, ValueError, zlib.error, TypeError, struct.error) as e:
        print(f"image_diff: {e}", file=sys.stderr)
        return 2
    if a[:2] != b[:2]:
        print(f"sizes differ: {a[0]} x {a[1]} against {b[0]} x {b[1]}")
        return 1
    width, height = a[0], a[1]
    differing, first, box = 0, [], [width, height, -1, -1]
    for y in range(height):
        ra, rb = a[3][y], b[3][y]
        for x in range(width):
            pa = tuple(ra[x * a[2] : x * a[2] + 3]) + ((ra[x * a[2] + 3],) if a[2] == 4 else (255,))
            pb = tuple(rb[x * b[2] : x * b[2] + 3]) + ((rb[x * b[2] + 3],) if b[2] == 4 else (255,))
            if pa == pb:
                continue
            differing += 1
            box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
            if len(first) < shown:
                first.append(f"  ({x}, {y}): rgba{pa} against rgba{pb}")
    if differing == 0:
        print("the same pixels")
        return 0
    print(f"{differing} of {width * height} pixels differ, within ({box[0]}, {box[1]}) to ({box[2]}, {box[3]}); the first:")
    print("\n".join(first))
    return 1


if __name__ == "__main__":
    sys.exit(main())
