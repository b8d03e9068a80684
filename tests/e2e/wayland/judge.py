#!/usr/bin/env python3
"""Judges a capture of KWin's output window (a binary PPM) for the layer-shell marker's cases.

  judge.py shape IMAGE X Y SIDE COLOR BACKDROP   an ellipse of COLOR filling the SIDE x SIDE square at
                                                 (X, Y), exactly: the square is COLOR's bounding box,
                                                 its corners show BACKDROP, its centre COLOR, the
                                                 filled share is near pi/4, and no other colour shows
                                                 in the square (no blurred edge)
  judge.py crisp IMAGE X Y SIDE SCALE            drawn at the output's own pixels, not scaled up from
                                                 fewer by SCALE (2 or 1.5): see crisp()
  judge.py empty IMAGE X Y W H BACKDROP          nothing but BACKDROP in the rectangle
  judge.py label IMAGE X Y                       the distance label: a yellow box whose top-left
                                                 corner is (X, Y), with blue text in it
Colours are RRGGBB. Prints one line; exit status 0 when the capture passes.
"""
import math
import sys


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    if fields[0] != b"P6" or fields[3] != b"255":
        raise SystemExit("not an 8-bit binary PPM: " + path)
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos:pos + width * height * 3]


class Image:
    def __init__(self, path):
        self.width, self.height, self.pixels = read_ppm(path)

    def at(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            return None
        i = (y * self.width + x) * 3
        return self.pixels[i:i + 3].hex()

    def row(self, y, x=0, w=None):
        w = self.width - x if w is None else w
        start = (y * self.width + x) * 3
        return self.pixels[start:start + w * 3]

    def box_of(self, color):
        wanted = bytes.fromhex(color)
        xs, ys, count = [], [], 0
        for y in range(self.height):
            row = self.row(y)
            if wanted not in row:  # most rows: a fast search rules them out
                continue
            for x in range(self.width):
                if row[x * 3:x * 3 + 3] == wanted:
                    xs.append(x)
                    ys.append(y)
                    count += 1
        if not count:
            return None
        return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1, count


def shape(image, x, y, side, color, backdrop):
    box = image.box_of(color)
    if box is None:
        return False, "no %s pixel at all" % color
    if box[:4] != (x, y, side, side):
        return False, "%s fills %d,%d %dx%d, not %d,%d %dx%d" % ((color,) + box[:4] + (x, y, side, side))
    share = box[4] / (side * side)
    if abs(share - math.pi / 4) > 0.03:
        return False, "%s fills %.3f of its square, not about pi/4" % (color, share)
    corners = [image.at(x, y), image.at(x + side - 1, y), image.at(x, y + side - 1), image.at(x + side - 1, y + side - 1)]
    if any(c != backdrop for c in corners):
        return False, "the square's corners show %s, not the backdrop %s" % (corners, backdrop)
    others = {image.at(i, j) for j in range(y, y + side) for i in range(x, x + side)} - {color, backdrop}
    if others:
        return False, "other colours in the square: %s" % sorted(others)[:5]
    return True, "%s ellipse at %d,%d, %d pixels wide, on %s" % (color, x, y, side, backdrop)


# Scaled up by 2, each source pixel covers two output rows and two columns; by 1.5, two of every
# three. Where the pairs start depends on how the scaler samples, so every start is tried: scaled up,
# the rows and columns of some start are all copies of their neighbours; drawn at the output's own
# pixels, the ellipse's edge makes them differ at every start.
def crisp(image, x, y, side, scale):
    if abs(scale - 2) < 1e-6:
        step = 2
    elif abs(scale - 1.5) < 1e-6:
        step = 3
    else:
        raise SystemExit("no pairing known for scale %s" % scale)
    column = lambda i: [image.at(x + i, y + j) for j in range(side)]
    row = lambda j: [image.at(x + i, y + j) for i in range(side)]
    differing = []
    for start in range(step):
        pairs = range(start, side - 1, step)
        differing.append(sum(column(k) != column(k + 1) for k in pairs) + sum(row(k) != row(k + 1) for k in pairs))
    if min(differing) < 4:
        return False, "pairs differing per start %s: scaled up from fewer pixels" % differing
    return True, "pairs differing per start %s, as drawn at scale %s" % (differing, scale)


def empty(image, x, y, w, h, backdrop):
    plain = bytes.fromhex(backdrop) * w
    for j in range(y, y + h):
        row = image.row(j, x, w)
        if row != plain:
            seen = {row[i:i + 3].hex() for i in range(0, len(row), 3)} - {backdrop}
            return False, "%d,%d %dx%d shows %s in row %d" % (x, y, w, h, sorted(seen)[:5], j)
    return True, "only %s at %d,%d %dx%d" % (backdrop, x, y, w, h)


def label(image, x, y):
    box = image.box_of("ffff00")
    if box is None:
        return False, "no yellow label"
    if box[:2] != (x, y):
        return False, "the yellow label starts at %d,%d, not %d,%d" % (box[0], box[1], x, y)
    blue = sum(image.at(i, j) == "0000ff" for j in range(box[1], box[1] + box[3]) for i in range(box[0], box[0] + box[2]))
    if blue < 5:
        return False, "the label has %d blue text pixels" % blue
    return True, "label at %d,%d, %dx%d, %d blue text pixels" % (box[0], box[1], box[2], box[3], blue)


def main(argv):
    what, path, args = argv[1], argv[2], argv[3:]
    image = Image(path)
    if what == "shape":
        ok, text = shape(image, int(args[0]), int(args[1]), int(args[2]), args[3].lower(), args[4].lower())
    elif what == "crisp":
        ok, text = crisp(image, int(args[0]), int(args[1]), int(args[2]), float(args[3]))
    elif what == "empty":
        ok, text = empty(image, int(args[0]), int(args[1]), int(args[2]), int(args[3]), args[4].lower())
    elif what == "label":
        ok, text = label(image, int(args[0]), int(args[1]))
    else:
        raise SystemExit("unknown check " + what)
    print(text)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
