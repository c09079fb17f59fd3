"""A small anti-aliased 2D rasteriser: coverage masks built from signed distances,
painted into a premultiplied RGBA float canvas. Image coordinates: x right, y down,
pixel centres at (i + 0.5, j + 0.5).
"""
import math
from array import array


def _clamp01(v):
    return 0.0 if v < 0.0 else (1.0 if v > 1.0 else v)


class Mask:
    """Coverage values 0..1 per pixel; shapes are merged with max()."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.v = array("f", bytes(4 * w * h))
        self.bbox = None

    def _box(self, x0, y0, x1, y1):
        ix0 = max(0, int(math.floor(x0)))
        iy0 = max(0, int(math.floor(y0)))
        ix1 = min(self.w, int(math.ceil(x1)) + 1)
        iy1 = min(self.h, int(math.ceil(y1)) + 1)
        if ix0 >= ix1 or iy0 >= iy1:
            return None
        if self.bbox is None:
            self.bbox = [ix0, iy0, ix1, iy1]
        else:
            b = self.bbox
            b[0], b[1], b[2], b[3] = min(b[0], ix0), min(b[1], iy0), max(b[2], ix1), max(b[3], iy1)
        return ix0, iy0, ix1, iy1

    def sdf(self, fn, x0, y0, x1, y1):
        """fn(px, py) -> signed distance (negative inside)."""
        box = self._box(x0 - 1, y0 - 1, x1 + 1, y1 + 1)
        if box is None:
            return self
        ix0, iy0, ix1, iy1 = box
        v, w = self.v, self.w
        for j in range(iy0, iy1):
            py = j + 0.5
            row = j * w
            for i in range(ix0, ix1):
                c = 0.5 - fn(i + 0.5, py)
                if c > 0.0:
                    if c > 1.0:
                        c = 1.0
                    if c > v[row + i]:
                        v[row + i] = c
        return self

    def capsule(self, ax, ay, bx, by, r):
        dx, dy = bx - ax, by - ay
        ll = dx * dx + dy * dy

        def f(px, py):
            qx, qy = px - ax, py - ay
            t = 0.0 if ll == 0.0 else (qx * dx + qy * dy) / ll
            t = 0.0 if t < 0.0 else (1.0 if t > 1.0 else t)
            ex, ey = qx - t * dx, qy - t * dy
            return math.sqrt(ex * ex + ey * ey) - r
        return self.sdf(f, min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r)

    def polyline(self, pts, r, closed=False):
        n = len(pts)
        for k in range(n - 1 + (1 if closed else 0)):
            a, b = pts[k], pts[(k + 1) % n]
            self.capsule(a[0], a[1], b[0], b[1], r)
        return self

    def circle(self, cx, cy, r):
        return self.sdf(lambda px, py: math.hypot(px - cx, py - cy) - r, cx - r, cy - r, cx + r, cy + r)

    def ring(self, cx, cy, r, half):
        return self.sdf(lambda px, py: abs(math.hypot(px - cx, py - cy) - r) - half,
                        cx - r - half, cy - r - half, cx + r + half, cy + r + half)

    def ellipse(self, cx, cy, rx, ry):
        m = min(rx, ry)

        def f(px, py):
            return (math.hypot((px - cx) / rx, (py - cy) / ry) - 1.0) * m
        return self.sdf(f, cx - rx, cy - ry, cx + rx, cy + ry)

    def rect(self, x0, y0, x1, y1, radius=0.0):
        cx, cy = (x0 + x1) * 0.5, (y0 + y1) * 0.5
        hx, hy = (x1 - x0) * 0.5 - radius, (y1 - y0) * 0.5 - radius

        def f(px, py):
            qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
            ox, oy = max(qx, 0.0), max(qy, 0.0)
            return math.sqrt(ox * ox + oy * oy) + min(max(qx, qy), 0.0) - radius
        return self.sdf(f, x0, y0, x1, y1)

    def polygon(self, pts):
        n = len(pts)
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]

        def f(px, py):
            d = 1e30
            inside = False
            for k in range(n):
                ax, ay = pts[k]
                bx, by = pts[k - 1]
                ex, ey = bx - ax, by - ay
                wx, wy = px - ax, py - ay
                ll = ex * ex + ey * ey
                t = 0.0 if ll == 0.0 else max(0.0, min(1.0, (wx * ex + wy * ey) / ll))
                qx, qy = wx - ex * t, wy - ey * t
                dd = qx * qx + qy * qy
                if dd < d:
                    d = dd
                if (ay > py) != (by > py) and px < ax + (py - ay) * ex / (by - ay):
                    inside = not inside
            d = math.sqrt(d)
            return -d if inside else d
        return self.sdf(f, min(xs), min(ys), max(xs), max(ys))

    def cut(self, other):
        """Remove the coverage of another mask from this one."""
        v, o = self.v, other.v
        for i in range(len(v)):
            if o[i] > 0.0 and v[i] > 0.0:
                v[i] = v[i] * (1.0 - o[i])
        return self


class Canvas:
    """Premultiplied RGBA floats in 0..1."""

    def __init__(self, w, h, color=(0.0, 0.0, 0.0, 0.0)):
        self.w, self.h = w, h
        r, g, b, a = color
        n = w * h
        self.r = array("f", [r * a]) * n
        self.g = array("f", [g * a]) * n
        self.b = array("f", [b * a]) * n
        self.a = array("f", [a]) * n

    def mask(self):
        return Mask(self.w, self.h)

    def _put(self, i, r, g, b, a):
        k = 1.0 - a
        self.r[i] = r * a + self.r[i] * k
        self.g[i] = g * a + self.g[i] * k
        self.b[i] = b * a + self.b[i] * k
        self.a[i] = a + self.a[i] * k

    def fill(self, mask, color, alpha=1.0):
        """Paint a mask with a colour tuple (r, g, b[, a]) or a function (x, y) -> (r, g, b, a)."""
        if mask.bbox is None:
            return
        ix0, iy0, ix1, iy1 = mask.bbox
        fn = color if callable(color) else None
        if fn is None:
            cr, cg, cb = color[0], color[1], color[2]
            ca = color[3] if len(color) > 3 else 1.0
        v, w = mask.v, self.w
        for j in range(iy0, iy1):
            row = j * w
            for i in range(ix0, ix1):
                c = v[row + i]
                if c <= 0.0:
                    continue
                if fn is not None:
                    cr, cg, cb, ca = fn(i + 0.5, j + 0.5)
                self._put(row + i, cr, cg, cb, ca * c * alpha)

    def fill_all(self, fn, x0=0, y0=0, x1=None, y1=None):
        """Paint every pixel of a box with fn(x, y) -> (r, g, b, a)."""
        x1 = self.w if x1 is None else x1
        y1 = self.h if y1 is None else y1
        for j in range(max(0, y0), min(self.h, y1)):
            row = j * self.w
            for i in range(max(0, x0), min(self.w, x1)):
                r, g, b, a = fn(i + 0.5, j + 0.5)
                if a > 0.0:
                    self._put(row + i, r, g, b, a)

    def to_rgba(self):
        out = bytearray(self.w * self.h * 4)
        for i in range(self.w * self.h):
            a = self.a[i]
            if a <= 0.0:
                continue
            inv = 1.0 / a
            o = 4 * i
            out[o] = int(_clamp01(self.r[i] * inv) * 255.0 + 0.5)
            out[o + 1] = int(_clamp01(self.g[i] * inv) * 255.0 + 0.5)
            out[o + 2] = int(_clamp01(self.b[i] * inv) * 255.0 + 0.5)
            out[o + 3] = int(_clamp01(a) * 255.0 + 0.5)
        return bytes(out)


def lerp_color(c0, c1, t):
    t = _clamp01(t)
    return tuple(c0[k] + (c1[k] - c0[k]) * t for k in range(len(c0)))


class Rng:
    """Fixed-sequence generator (64-bit LCG) so every output is reproducible."""

    def __init__(self, seed):
        self.s = (seed * 6364136223846793005 + 1442695040888963407) & 0xFFFFFFFFFFFFFFFF

    def next(self):
        self.s = (self.s * 6364136223846793005 + 1442695040888963407) & 0xFFFFFFFFFFFFFFFF
        return self.s >> 33

    def uniform(self, lo=0.0, hi=1.0):
        return lo + (hi - lo) * (self.next() / 2147483648.0)

    def randint(self, lo, hi):
        return lo + self.next() % (hi - lo + 1)
