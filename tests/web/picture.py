"""Pictures for the browser tests: a decoded PNG with the few questions the tests ask of it (a
part of it, the mean colour of a patch, how many pixels differ from another picture's beyond a
tolerance or lie outside what a resampled copy of it can show), fast enough for whole 720 x 1280
screens with nothing beyond Python's own library, and written back as a PNG to look at when a
test fails.
"""
import struct
import zlib

from png import read_png


class Picture:
    def __init__(self, width, height, rows, channels):
        self.width, self.height, self.rows, self.channels = width, height, rows, channels
        self._planes = None

    @classmethod
    def from_png(cls, data):
        return cls(*read_png(data))

    @classmethod
    def load(cls, path):
        with open(path, "rb") as f:
            return cls.from_png(f.read())

    def crop(self, x, y, width, height):
        x, y = max(0, x), max(0, y)
        width, height = min(width, self.width - x), min(height, self.height - y)
        c = self.channels
        return Picture(width, height, [row[x * c:(x + width) * c] for row in self.rows[y:y + height]], c)

    def fit(self, width, height):
        """This picture cut to width x height, or made up to it with black on the right and below."""
        if (self.width, self.height) == (width, height):
            return self
        c = self.channels
        rows = [(row[:width * c] + bytes(max(0, width - self.width) * c)) for row in self.rows[:height]]
        rows += [bytes(width * c)] * (height - len(rows))
        return Picture(width, height, rows, c)

    def scaled(self, width, height):
        """This picture resampled to width x height, each pixel the nearest one of this picture's."""
        if (self.width, self.height) == (width, height):
            return self
        c = self.channels
        columns = [min(self.width - 1, int((x + 0.5) * self.width / width)) * c for x in range(width)]
        rows = []
        for y in range(height):
            row = self.rows[min(self.height - 1, int((y + 0.5) * self.height / height))]
            rows.append(b"".join([row[i:i + c] for i in columns]))
        return Picture(width, height, rows, c)

    def pixel(self, x, y):
        c = self.channels
        return tuple(self.rows[y][x * c:x * c + 3])

    def mean(self, x, y, width, height):
        """The mean (r, g, b) of the patch whose top-left pixel is (x, y)."""
        c, sums, n = self.channels, [0, 0, 0], 0
        for row in self.rows[max(0, y):y + height]:
            part = row[max(0, x) * c:(x + width) * c]
            for k in range(3):
                sums[k] += sum(part[k::c])
            n += len(part) // c
        return tuple(s / max(n, 1) for s in sums)

    def planes(self):
        """The red, green and blue values of every pixel, each channel in one bytes object."""
        if self._planes is None:
            data, c = b"".join(self.rows), self.channels
            self._planes = tuple(data[k::c] for k in range(3))
        return self._planes

    def differing(self, other, tolerance, slack=0):
        """How many pixels differ from other's (a picture of the same size) by more than
        tolerance in a channel. With slack, a pixel differs only when it differs from every pixel
        of other up to slack pixels away across and down (the pictures' borders of slack pixels
        are left out): a text placed a pixel off still matches."""
        lanes = self._lanes(other)
        mine, theirs = lanes.planes(self), lanes.planes(other)
        found = lanes.inside(slack)
        for dy in range(-slack, slack + 1):
            for dx in range(-slack, slack + 1):
                mask = 0
                for a, b in zip(mine, theirs):
                    b = lanes.shifted(b, dx, dy)
                    mask |= lanes.exceeds(a, b, tolerance) | lanes.exceeds(b, a, tolerance)
                found &= mask
        return found.bit_count()

    def outside(self, other, tolerance, reach=1):
        """How many pixels lie, in a channel, more than tolerance outside the range of other's
        values up to reach pixels away (the pictures' borders of reach pixels left out): other
        resampled to a slightly different size and back, as a page's screenshot is, stays within
        it at a reach of one (a screenshot resampled twice, up to the screen and down again, and
        its texts a pixel off: two)."""
        lanes = self._lanes(other)
        found = 0
        for mine, theirs in zip(lanes.planes(self), lanes.planes(other)):
            low = high = theirs
            for dy in range(-reach, reach + 1):
                for dx in range(-reach, reach + 1):
                    if dx or dy:
                        v = lanes.shifted(theirs, dx, dy)
                        low, high = lanes.least(low, v), lanes.greatest(high, v)
            found |= lanes.exceeds(mine, high, tolerance) | lanes.exceeds(low, mine, tolerance)
        return (found & lanes.inside(reach)).bit_count()

    def _lanes(self, other):
        if (self.width, self.height) != (other.width, other.height):
            raise ValueError(f"pictures of {self.width}x{self.height} and {other.width}x{other.height}")
        return _Lanes(self.width, self.height)

    def to_png(self):
        c = self.channels
        raw = b"".join(b"\x00" + row for row in self.rows)
        chunk = lambda kind, body: (struct.pack(">I", len(body)) + kind + body +
                                    struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2 if c == 3 else 6, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")

    def save(self, path):
        with open(path, "wb") as f:
            f.write(self.to_png())


class _Lanes:
    """The planes of a width x height picture, each held in one big integer of 16 bits a value
    (the first pixel highest), so that whole pictures are compared in a few integer operations:
    256 + a - b lies in 1..511 and never borrows from the value beside it, and a picture moved by
    a pixel is the integer shifted by 16 bits."""

    def __init__(self, width, height):
        self.width, self.height, n = width, height, width * height
        self.ones = int.from_bytes(b"\x00\x01" * n, "big")  # 1 in every value
        self.full = self.ones * 0xffff
        self._256 = self.ones << 8
        self._added = {}
        self._buffer = bytearray(2 * n)

    def planes(self, picture):
        out = []
        for plane in picture.planes():
            self._buffer[1::2] = plane
            out.append(int.from_bytes(self._buffer, "big"))
        return out

    def shifted(self, v, dx, dy):
        """What lies dx pixels right and dy down of each pixel (across the rows' ends: the
        border columns are garbage)."""
        k = 16 * (dy * self.width + dx)
        return (v << k) & self.full if k > 0 else v >> -k

    def inside(self, border):
        """1 in every value but those of the picture's borders of that many pixels."""
        w, h, b = self.width, self.height, border
        if w <= 2 * b or h <= 2 * b:
            return 0
        row = b"\x00\x00" * b + b"\x00\x01" * (w - 2 * b) + b"\x00\x00" * b
        return int.from_bytes(bytes(2 * w * b) + row * (h - 2 * b) + bytes(2 * w * b), "big")

    def exceeds(self, a, b, tolerance):
        """1 in every value where a - b > tolerance."""
        add = self._added.get(tolerance)
        if add is None:
            add = self._added[tolerance] = self.ones * (256 + 255 - tolerance)  # 512 and more where a - b > tolerance
        return ((a - b + add) >> 9) & self.ones

    def _at_least(self, a, b):
        return (((a - b + self._256) >> 8) & self.ones) * 0xffff  # all 16 bits where a >= b

    def greatest(self, a, b):
        return b ^ ((a ^ b) & self._at_least(a, b))

    def least(self, a, b):
        return a ^ ((a ^ b) & self._at_least(a, b))
