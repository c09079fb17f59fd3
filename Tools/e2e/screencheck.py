#!/usr/bin/env python3
"""Pixel checks of game screenshots against the pictures the game draws.

  screencheck.py match <shot.png> <picture.png> <x> <y>
      Prints the fraction (0..1) of the picture's opaque texels that appear unchanged (each
      channel within 24) in the screenshot with the picture's top-left texel at screen (x, y).
  screencheck.py best <shot.png> <x> <y> <rise> <picture.png>...
      For each picture, the best match (coarse sampling) with its top-left texel at (x, y - d),
      d from 0 to rise: prints "<picture> <fraction>" for the best picture.
  screencheck.py region <shot.png> <x> <y> <w> <h>
      Prints the mean R G B of a screenshot region.
  screencheck.py differs <shot.png> <picture.png> <px> <py> <x> <y> <w> <h>
      Prints the fraction of pixels of the w x h region at screen (x, y) that differ (any channel
      by more than 24) from the picture's texels at (px, py).

Images are read through ImageMagick's `convert` as raw RGBA; nothing else is needed."""
import subprocess
import sys

TOLERANCE = 24


def load(path):
    size = subprocess.run(["identify", "-format", "%w %h", path + "[0]"], check=True,
                          capture_output=True, text=True).stdout.split()
    w, h = int(size[0]), int(size[1])
    raw = subprocess.run(["convert", path + "[0]", "-depth", "8", "rgba:-"], check=True,
                         capture_output=True).stdout
    return w, h, raw


def pixel(img, x, y):
    w, h, raw = img
    i = (y * w + x) * 4
    return raw[i], raw[i + 1], raw[i + 2], raw[i + 3]


def close(a, b):
    return all(abs(a[c] - b[c]) <= TOLERANCE for c in range(3))


def match(shot, pic, ox, oy, step=2):
    sw, sh, _ = shot
    pw, ph, _ = pic
    total = good = 0
    for y in range(0, ph, step):
        for x in range(0, pw, step):
            p = pixel(pic, x, y)
            if p[3] != 255:
                continue
            sx, sy = ox + x, oy + y
            if not (0 <= sx < sw and 0 <= sy < sh):
                continue
            total += 1
            good += close(p, pixel(shot, sx, sy))
    return good / total if total else 0.0


def region(shot, x0, y0, w, h):
    sums = [0, 0, 0]
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            p = pixel(shot, x, y)
            for c in range(3):
                sums[c] += p[c]
    n = w * h
    return [s / n for s in sums]


def differs(shot, pic, px, py, x0, y0, w, h):
    diff = 0
    for y in range(h):
        for x in range(w):
            diff += not close(pixel(pic, px + x, py + y), pixel(shot, x0 + x, y0 + y))
    return diff / (w * h)


def main(argv):
    if len(argv) >= 6 and argv[1] == "match":
        print("%.4f" % match(load(argv[2]), load(argv[3]), int(argv[4]), int(argv[5])))
    elif len(argv) >= 7 and argv[1] == "best":
        shot = load(argv[2])
        x, y, rise = int(argv[3]), int(argv[4]), int(argv[5])
        best = ("none", 0.0)
        for path in argv[6:]:
            pic = load(path)
            for d in range(0, rise + 1, 2):
                got = match(shot, pic, x, y - d, step=6)
                if got > best[1]:
                    best = (path, got)
        print("%s %.4f" % best)
    elif len(argv) >= 7 and argv[1] == "region":
        print(" ".join("%.1f" % v for v in region(load(argv[2]), *map(int, argv[3:7]))))
    elif len(argv) >= 10 and argv[1] == "differs":
        print("%.4f" % differs(load(argv[2]), load(argv[3]), *map(int, argv[4:10])))
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
