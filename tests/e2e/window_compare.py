#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
# Compares a screenshot of the window (an xwd dump of the X root) with a PNG picture of the
# same screen, pixel by pixel: the picture must appear whole at a whole-number scale.
# Usage: window_compare.py SHOT.xwd PICTURE.png  -> exit 0 when it matches, 1 otherwise.
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width, height, colour = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError("only 8-bit RGB or RGBA pictures")
        elif kind == b"IDAT":
            idat += body
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append([(line[x * channels] << 16) | (line[x * channels + 1] << 8) | line[x * channels + 2]
                     for x in range(width)])
        prev = line
    return width, height, rows


def read_xwd(path):
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, _, _, _, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask = fields[14:17]
    ncolours = fields[19]
    if bits_per_pixel != 32:
        raise ValueError("only 32-bit screenshots")
    pos = header_size + 12 * ncolours
    order = "<" if byte_order == 0 else ">"

    def shift(mask):
        s = 0
        while mask and not (mask >> s) & 1:
            s += 1
        return s

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    rows = []
    for y in range(height):
        line = struct.unpack(order + "%dI" % width, data[pos + y * bytes_per_line:pos + y * bytes_per_line + 4 * width])
        rows.append([(((p & red_mask) >> rs) << 16) | (((p & green_mask) >> gs) << 8) | ((p & blue_mask) >> bs)
                     for p in line])
    return width, height, rows


def main():
    sw, sh, shot = read_xwd(sys.argv[1])
    pw, ph, pic = read_png(sys.argv[2])
    for scale in range(min(sw // pw, sh // ph), 0, -1):
        x0, y0 = (sw - pw * scale) // 2, (sh - ph * scale) // 2
        bad = 0
        first = None
        for y in range(ph * scale):
            srow, prow = shot[y0 + y], pic[y // scale]
            for x in range(pw * scale):
                if srow[x0 + x] != prow[x // scale]:
                    bad += 1
                    if first is None:
                        first = (x, y, srow[x0 + x], prow[x // scale])
        if bad == 0:
            print("match at scale %d" % scale)
            return 0
        print("scale %d: %d pixels differ, first at %s (window %06x, picture %06x)"
              % (scale, bad, first[:2], first[2], first[3]))
    return 1


if __name__ == "__main__":
    sys.exit(main())
