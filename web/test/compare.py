#!/usr/bin/env python3
"""Compares two PNG frames of one size as the GL ES parity tests do: the mean
absolute difference per channel and the share of pixels further apart than 32
levels in some channel. Prints JSON. Usage: compare.py A.png B.png, or
compare.py --mean A.png for the mean level of one picture. With --diff OUT.png
after the pair, the pixels further apart than 32 levels are drawn white on
the first frame darkened, and their bounding boxes per 32-pixel tile counted."""
import json
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG")
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise SystemExit(f"{path}: only 8-bit RGB/RGBA, not interlaced")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    bpp = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + ((a + b) >> 1)) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, bpp, rows


def write_png(path, w, h, rows):
    raw = b"".join(b"\0" + bytes(r) for r in rows)
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def main():
    if sys.argv[1] == "--mean":  # the mean level of one picture
        w, h, bpp, rows = read_png(sys.argv[2])
        total = sum(r[x * bpp + c] for r in rows for x in range(0, w, 4) for c in range(3))
        print(json.dumps({"mean": total / (h * ((w + 3) // 4) * 3)}))
        return
    wa, ha, ba, ra = read_png(sys.argv[1])
    wb, hb, bb, rb = read_png(sys.argv[2])
    if (wa, ha) != (wb, hb):
        print(json.dumps({"error": f"sizes differ: {wa}x{ha} and {wb}x{hb}", "meanAbs": 255, "fractionOver": 1}))
        return
    diff_out = sys.argv[4] if len(sys.argv) > 4 and sys.argv[3] == "--diff" else None
    total = over = 0
    out_rows, tiles = [], set()
    for y in range(ha):
        la, lb = ra[y], rb[y]
        line = bytearray(wa * 3)
        for x in range(wa):
            most = 0
            for c in range(3):
                d = abs(la[x * ba + c] - lb[x * bb + c])
                total += d
                most = max(most, d)
                line[x * 3 + c] = la[x * ba + c] // 4
            if most > 32:
                over += 1
                tiles.add((x // 32, y // 32))
                line[x * 3:x * 3 + 3] = b"\xff\xff\xff"
        out_rows.append(line)
    pixels = wa * ha
    if diff_out:
        write_png(diff_out, wa, ha, out_rows)
    print(json.dumps({"meanAbs": total / (pixels * 3), "fractionOver": over / pixels, "pixelsOver": over,
                      "tilesOver": len(tiles)}))


if __name__ == "__main__":
    main()
