"""Reads the pixels of an 8-bit RGB or RGBA PNG (a Chromium screenshot, the game's own) with
nothing beyond Python's own library: fast for rows filtered "up" or not at all (Chromium's
screenshots taken with optimizeForSpeed), about a second for a 720 x 1280 picture otherwise."""
import struct
import zlib


def read_png(data):
    """(width, height, rows, channels): rows[y] holds width * channels values."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(f"unsupported PNG (depth {depth}, colour type {colour}, interlace {interlace})")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if width is None:
        raise ValueError("PNG without a header")
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    # Rows filtered "up" (what Chromium writes when asked for speed) are added to the row above
    # all at once, byte by byte without carries, in one big integer.
    low7 = int.from_bytes(b"\x7f" * stride, "big")
    high = int.from_bytes(b"\x80" * stride, "big")
    rows, prev = [], bytes(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], raw[start + 1:start + 1 + stride]
        if kind == 0:
            out = line
        elif kind == 2:
            a, b = int.from_bytes(line, "big"), int.from_bytes(prev, "big")
            out = (((a & low7) + (b & low7)) ^ ((a ^ b) & high)).to_bytes(stride, "big")
        else:
            out, p, c = bytearray(line), prev, channels
            if kind == 1:
                for i in range(c, stride):
                    out[i] = (out[i] + out[i - c]) & 255
            elif kind == 3:
                for i in range(c):
                    out[i] = (out[i] + (p[i] >> 1)) & 255
                for i in range(c, stride):
                    out[i] = (out[i] + ((out[i - c] + p[i]) >> 1)) & 255
            elif kind == 4:
                for i in range(c):
                    out[i] = (out[i] + p[i]) & 255
                for i in range(c, stride):
                    a, b, d = out[i - c], p[i], p[i - c]
                    pa, pb = b - d, a - d
                    pc = abs(pa + pb)
                    pa, pb = abs(pa), abs(pb)
                    out[i] = (out[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else d)) & 255
            else:
                raise ValueError(f"unknown PNG filter {kind}")
            out = bytes(out)
        rows.append(out)
        prev = out
    return width, height, rows, channels


def pixel(png, x, y):
    """(r, g, b) at (x, y) of what read_png returned."""
    width, height, rows, channels = png
    row = rows[y]
    return tuple(row[x * channels:x * channels + 3])
