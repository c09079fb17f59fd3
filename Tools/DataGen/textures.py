"""Every picture of the game: front-end pictures, HUD parts, the number font, effect
sprites and the small textures that the models use."""
import math

import font
from raster import Canvas, Rng, lerp_color

INK = (0.10, 0.03, 0.14)            # outlines
PUMPKIN = (1.0, 0.55, 0.08)
PUMPKIN_DARK = (0.78, 0.32, 0.04)
GOLD = (1.0, 0.86, 0.30)
GLOW = (1.0, 0.92, 0.45)
NIGHT_TOP = (0.03, 0.02, 0.09)
NIGHT_LOW = (0.20, 0.08, 0.28)
BAT = (0.30, 0.12, 0.40)
CANDY = (1.0, 0.32, 0.62)


def vgrad(c0, c1, y0, y1):
    """Vertical gradient function from colour c0 at y0 to c1 at y1 (opaque)."""
    def fn(x, y):
        c = lerp_color(c0, c1, (y - y0) / float(y1 - y0))
        return (c[0], c[1], c[2], 1.0)
    return fn


def outlined_text(cv, text, cx, baseline, size, weight, fill, outline=INK, border=None,
                  shadow=True, tracking=font.GAP):
    border = weight * 0.8 + 1.5 if border is None else border
    if shadow:
        m = cv.mask()
        font.draw_text_centered(m, text, cx + size * 0.35, baseline + size * 0.45, size,
                                weight + border, tracking)
        cv.fill(m, (0.0, 0.0, 0.0, 0.45))
    m = cv.mask()
    font.draw_text_centered(m, text, cx, baseline, size, weight + border, tracking)
    cv.fill(m, outline)
    m = cv.mask()
    font.draw_text_centered(m, text, cx, baseline, size, weight, tracking)
    cv.fill(m, fill)


def fit_size(text, width, height_units=10.0, max_px=None, tracking=font.GAP):
    size = width / font.text_width(text, tracking)
    if max_px is not None:
        size = min(size, max_px / height_units)
    return size


def draw_pumpkin(cv, cx, cy, rx, ry, face=True, stem=True):
    """A jack-o'-lantern: ribbed body, stem, glowing carved face."""
    m = cv.mask()
    if stem:
        m.polygon([(cx - rx * 0.10, cy - ry * 0.85), (cx + rx * 0.12, cy - ry * 0.85),
                   (cx + rx * 0.22, cy - ry * 1.28), (cx + rx * 0.05, cy - ry * 1.30)])
        cv.fill(m, INK)
        m = cv.mask()
        m.polygon([(cx - rx * 0.05, cy - ry * 0.85), (cx + rx * 0.08, cy - ry * 0.85),
                   (cx + rx * 0.17, cy - ry * 1.22), (cx + rx * 0.08, cy - ry * 1.23)])
        cv.fill(m, (0.30, 0.45, 0.12))
    m = cv.mask()
    m.ellipse(cx, cy, rx + 3, ry + 3)
    cv.fill(m, INK)
    for k, (ox, sx) in enumerate(((-0.55, 0.50), (0.55, 0.50), (-0.28, 0.55), (0.28, 0.55), (0.0, 0.5))):
        m = cv.mask()
        m.ellipse(cx + ox * rx, cy, rx * sx, ry)
        shade = 0.82 + 0.18 * (k / 4.0)
        col = lerp_color(PUMPKIN_DARK, PUMPKIN, shade)

        def fn(x, y, col=col):
            t = (y - (cy - ry)) / (2.0 * ry)
            c = lerp_color((min(1, col[0] * 1.1), min(1, col[1] * 1.25), col[2]), (col[0] * 0.8, col[1] * 0.7, col[2]), t)
            return (c[0], c[1], c[2], 1.0)
        cv.fill(m, fn)
    if face:
        m = cv.mask()
        e = rx * 0.22
        for sgn in (-1, 1):
            ex = cx + sgn * rx * 0.38
            m.polygon([(ex - e, cy - ry * 0.05), (ex + e, cy - ry * 0.05), (ex + sgn * e * 0.2, cy - ry * 0.48)])
        mouth = []
        n = 7
        for k in range(n + 1):
            t = k / n
            x = cx - rx * 0.62 + rx * 1.24 * t
            mouth.append((x, cy + ry * (0.22 + (0.12 if k % 2 else 0.0)) - ry * 0.18 * math.sin(t * math.pi)))
        for k in range(n, -1, -1):
            t = k / n
            x = cx - rx * 0.62 + rx * 1.24 * t
            mouth.append((x, cy + ry * 0.30 + ry * 0.30 * math.sin(t * math.pi) - (ry * 0.10 if k % 2 == 0 else 0.0)))
        m.polygon(mouth)
        m.polygon([(cx - rx * 0.09, cy + ry * 0.12), (cx + rx * 0.09, cy + ry * 0.12), (cx, cy - ry * 0.08)])
        cv.fill(m, vgrad((1.0, 0.98, 0.6), (1.0, 0.62, 0.10), cy - ry * 0.5, cy + ry * 0.7))


def draw_bat(cv, cx, cy, s, color=BAT, rim=(0.55, 0.35, 0.70)):
    """A bat silhouette with spread wings, s = half span in pixels."""
    def wing(sgn):
        pts = [(cx + sgn * s * 0.08, cy - s * 0.10), (cx + sgn * s * 0.45, cy - s * 0.32),
               (cx + sgn * s * 0.80, cy - s * 0.28), (cx + sgn * s * 1.00, cy - s * 0.05)]
        scallop = [(1.00, -0.05), (0.82, 0.10), (0.74, 0.02), (0.56, 0.20), (0.46, 0.10), (0.28, 0.24), (0.10, 0.14)]
        for k in range(len(scallop) - 1):
            (x0, y0), (x1, y1) = scallop[k], scallop[k + 1]
            for t in (0.25, 0.5, 0.75):
                xm = x0 + (x1 - x0) * t
                ym = y0 + (y1 - y0) * t - 0.07 * math.sin(t * math.pi)
                pts.append((cx + sgn * s * xm, cy + s * ym))
            pts.append((cx + sgn * s * x1, cy + s * y1))
        return pts if sgn > 0 else list(reversed(pts))
    for grow, col in ((2.5, rim), (0.0, color)):
        m = cv.mask()
        for sgn in (-1, 1):
            m.polygon(wing(sgn))
            if grow:
                m.polyline(wing(sgn), grow, closed=True)
        m.ellipse(cx, cy + s * 0.05, s * 0.16 + grow, s * 0.24 + grow)
        m.circle(cx, cy - s * 0.22, s * 0.13 + grow)
        for sgn in (-1, 1):
            m.polygon([(cx + sgn * s * 0.03, cy - s * 0.30), (cx + sgn * s * 0.13, cy - s * 0.28),
                       (cx + sgn * s * 0.12, cy - s * 0.48)])
            if grow:
                m.polyline([(cx + sgn * s * 0.03, cy - s * 0.30), (cx + sgn * s * 0.12, cy - s * 0.48),
                            (cx + sgn * s * 0.13, cy - s * 0.28)], grow)
        cv.fill(m, col)
    m = cv.mask()
    for sgn in (-1, 1):
        m.circle(cx + sgn * s * 0.055, cy - s * 0.23, max(1.0, s * 0.03))
    cv.fill(m, (1.0, 0.85, 0.2))


def draw_candy(cv, cx, cy, s, angle=-20.0):
    """A wrapped candy, s = half length in pixels."""
    ca, sa = math.cos(math.radians(angle)), math.sin(math.radians(angle))

    def p(x, y):
        return (cx + x * ca - y * sa, cy + x * sa + y * ca)
    for grow, col in ((max(1.5, s * 0.07), INK), (0.0, None)):
        for sgn in (-1, 1):
            m = cv.mask()
            m.polygon([p(sgn * s * 0.35, 0), p(sgn * s * 1.0, -s * 0.42), p(sgn * s * 0.92, 0),
                       p(sgn * s * 1.0, s * 0.42)])
            if grow:
                m.polyline([p(sgn * s * 0.35, 0), p(sgn * s * 1.0, -s * 0.42), p(sgn * s * 0.92, 0),
                            p(sgn * s * 1.0, s * 0.42)], grow, closed=True)
            cv.fill(m, col if col else (1.0, 0.80, 0.20))
        m = cv.mask()
        m.ellipse(cx, cy, s * 0.50 + grow, s * 0.36 + grow)
        if col:
            cv.fill(m, col)
        else:
            def stripes(x, y):
                u = (x - cx) * ca + (y - cy) * sa
                v = -(x - cx) * sa + (y - cy) * ca
                band = math.floor((u + v * 0.8) / (s * 0.22))
                base = CANDY if band % 2 == 0 else (1.0, 0.95, 0.97)
                light = 1.0 - 0.35 * max(0.0, v / (s * 0.36))
                return (base[0] * light, base[1] * light, base[2] * light, 1.0)
            cv.fill(m, stripes)
    m = cv.mask()
    a, b = p(-s * 0.18, -s * 0.2), p(s * 0.05, -s * 0.26)
    m.capsule(a[0], a[1], b[0], b[1], max(1.0, s * 0.05))
    cv.fill(m, (1.0, 1.0, 1.0, 0.8))


def stars(cv, rng, count, y_max, big=0.08):
    for _ in range(count):
        x, y = rng.uniform(0, cv.w), rng.uniform(0, y_max)
        r = rng.uniform(0.6, 1.5)
        bright = rng.uniform(0.5, 1.0)
        m = cv.mask()
        m.circle(x, y, r)
        cv.fill(m, (1.0, 1.0, 0.9, bright))
        if rng.uniform() < big:
            m = cv.mask()
            m.capsule(x - 5, y, x + 5, y, 0.5)
            m.capsule(x, y - 5, x, y + 5, 0.5)
            cv.fill(m, (1.0, 1.0, 0.9, 0.7))


def moon(cv, cx, cy, r):
    for k in range(6, 0, -1):
        m = cv.mask()
        m.circle(cx, cy, r + k * r * 0.12)
        cv.fill(m, (1.0, 0.95, 0.7, 0.05))
    m = cv.mask()
    m.circle(cx, cy, r)
    cv.fill(m, vgrad((1.0, 0.98, 0.85), (1.0, 0.88, 0.55), cy - r, cy + r))
    rng = Rng(77)
    for _ in range(5):
        m = cv.mask()
        a = rng.uniform(0, 6.28)
        d = rng.uniform(0, r * 0.6)
        m.circle(cx + d * math.cos(a), cy + d * math.sin(a), rng.uniform(r * 0.08, r * 0.2))
        cv.fill(m, (0.85, 0.75, 0.45, 0.35))


# ----------------------------------------------------------------------------- front end

def black():
    return Canvas(1280, 720, (0.0, 0.0, 0.0, 1.0))


def title_illustration():
    cv = Canvas(960, 440)
    m = cv.mask()
    m.rect(24, 18, 936, 428, 40)
    cv.fill(m, lambda x, y: (0.10, 0.03, 0.16, 0.62 - 0.12 * (y - 18) / 410.0))
    m = cv.mask()
    m.rect(24, 18, 936, 428, 40)
    inner = cv.mask()
    inner.rect(30, 24, 930, 422, 34)
    m.cut(inner)
    cv.fill(m, (1.0, 0.6, 0.15, 0.8))
    stars(cv, Rng(11), 60, 200)
    moon(cv, 800, 96, 50)
    draw_bat(cv, 170, 90, 70)
    draw_bat(cv, 300, 60, 34)
    draw_bat(cv, 660, 70, 40)
    draw_pumpkin(cv, 480, 118, 74, 56)
    size = fit_size("PUMPKIN PATROL", 840, max_px=78)
    outlined_text(cv, "PUMPKIN PATROL", 480, 290, size, 6.0,
                  vgrad(GOLD, (1.0, 0.45, 0.05), 290 - 10 * size, 290), border=5.0)
    size2 = fit_size("of the Gourdfest Eve", 560, max_px=44)
    outlined_text(cv, "of the Gourdfest Eve", 480, 372, size2, 3.6,
                  vgrad((0.95, 0.90, 1.0), (0.80, 0.68, 0.98), 372 - 10 * size2, 372), border=3.5)
    return cv


def prompt(text, w, h):
    cv = Canvas(w, h)
    size = fit_size(text, w - 30, max_px=h - 26)
    base = h / 2.0 + 5.0 * size
    outlined_text(cv, text, w / 2.0, base, size, max(2.2, size * 0.42),
                  vgrad((1.0, 1.0, 1.0), (1.0, 0.86, 0.55), base - 10 * size, base), border=3.0)
    return cv


def end_picture(text, colors):
    cv = Canvas(760, 180)
    size = fit_size(text, 700, max_px=112)
    base = 90 + 5.0 * size
    m = cv.mask()
    font.draw_text_centered(m, text, 380, base, size, 6.0 + 14.0)
    cv.fill(m, (colors[1][0], colors[1][1], colors[1][2], 0.30))
    outlined_text(cv, text, 380, base, size, 7.0, vgrad(colors[0], colors[1], base - 10 * size, base),
                  border=6.0)
    return cv


def result_background():
    cv = Canvas(1280, 720)
    cv.fill_all(vgrad(NIGHT_TOP, NIGHT_LOW, 0, 720))
    stars(cv, Rng(23), 220, 520)
    moon(cv, 1080, 130, 70)
    # hills, fence and a small pumpkin house on the horizon
    m = cv.mask()
    hill = [(0, 720), (0, 600)]
    for k in range(33):
        x = k * 40.0
        hill.append((x, 600 - 26 * math.sin(x / 170.0) - 14 * math.sin(x / 63.0 + 1.0)))
    hill.append((1280, 720))
    m.polygon(hill)
    cv.fill(m, vgrad((0.08, 0.05, 0.14), (0.02, 0.01, 0.04), 560, 720))
    m = cv.mask()
    for k in range(0, 1280, 22):
        y = 600 - 26 * math.sin(k / 170.0) - 14 * math.sin(k / 63.0 + 1.0)
        m.rect(k, y - 46, k + 5, y + 4)
        m.polygon([(k - 1, y - 46), (k + 6, y - 46), (k + 2.5, y - 55)])
    for k in range(0, 1280, 6):
        y = 600 - 26 * math.sin(k / 170.0) - 14 * math.sin(k / 63.0 + 1.0)
        m.rect(k, y - 36, k + 7, y - 33)
        m.rect(k, y - 16, k + 7, y - 13)
    cv.fill(m, (0.02, 0.01, 0.05))
    m = cv.mask()
    m.polygon([(56, 528), (204, 528), (144, 420), (126, 412)])
    cv.fill(m, (0.30, 0.12, 0.40))
    draw_pumpkin(cv, 130, 565, 70, 50, stem=False)
    draw_bat(cv, 1010, 330, 60)
    draw_bat(cv, 180, 230, 34)
    # heading and label
    size = fit_size("RESULT", 520, max_px=96)
    outlined_text(cv, "RESULT", 640, 150, size, 6.5, vgrad(GOLD, (1.0, 0.45, 0.05), 150 - 10 * size, 150),
                  border=5.0)
    size = fit_size("Candies collected", 560, max_px=52)
    outlined_text(cv, "Candies collected", 640, 300, size, 3.8,
                  vgrad((0.95, 0.90, 1.0), (0.80, 0.68, 0.98), 300 - 10 * size, 300), border=3.5)
    # a soft plate behind the count (right edge at x = 140, digits 140 high below y = -6)
    m = cv.mask()
    m.rect(226, 346, 826, 526, 30)
    cv.fill(m, (0.05, 0.02, 0.08, 0.55))
    draw_candy(cv, 330, 436, 72)
    return cv


# ----------------------------------------------------------------------------- HUD

def house_icon():
    cv = Canvas(80, 80)
    m = cv.mask()
    m.polygon([(40, 2), (70, 36), (10, 36)])
    m.polyline([(40, 2), (70, 36), (10, 36)], 2.5, closed=True)
    cv.fill(m, INK)
    m = cv.mask()
    m.polygon([(40, 6), (64, 34), (16, 34)])
    cv.fill(m, vgrad((0.50, 0.25, 0.62), (0.28, 0.10, 0.36), 6, 34))
    draw_pumpkin(cv, 40, 53, 32, 22, face=False, stem=False)
    m = cv.mask()
    m.rect(34, 54, 46, 75, 4)
    cv.fill(m, (0.30, 0.12, 0.05))
    m = cv.mask()
    m.rect(17, 46, 27, 56, 2)
    m.rect(53, 46, 63, 56, 2)
    cv.fill(m, GLOW)
    return cv


def hp_frame():
    cv = Canvas(272, 36)
    outer = cv.mask()
    outer.rect(0, 0, 272, 36, 8)
    inner = cv.mask()
    inner.rect(6, 6, 266, 30, 2)
    outer.cut(inner)
    cv.fill(outer, INK)
    m = cv.mask()
    m.rect(1.5, 1.5, 270.5, 34.5, 7)
    inner2 = cv.mask()
    inner2.rect(4.5, 4.5, 267.5, 31.5, 3)
    m.cut(inner2)
    cv.fill(m, (1.0, 0.62, 0.18))
    return cv


def hp_bar():
    cv = Canvas(260, 24)
    cv.fill_all(vgrad((1.0, 0.90, 0.35), (0.90, 0.30, 0.02), 0, 24))
    m = cv.mask()
    m.rect(0, 3, 260, 7)
    cv.fill(m, (1.0, 1.0, 0.85, 0.45))
    for x in range(20, 260, 20):
        m = cv.mask()
        m.rect(x - 0.7, 0, x + 0.7, 24)
        cv.fill(m, (0.5, 0.15, 0.0, 0.35))
    return cv


def candy_icon():
    cv = Canvas(64, 64)
    draw_candy(cv, 32, 32, 29, angle=-25)
    return cv


def clock_face():
    cv = Canvas(120, 120)
    m = cv.mask()
    m.circle(60, 60, 58)
    cv.fill(m, INK)
    m = cv.mask()
    m.circle(60, 60, 55)
    cv.fill(m, (1.0, 0.58, 0.12))
    m = cv.mask()
    m.circle(60, 60, 48)
    cv.fill(m, vgrad((0.24, 0.10, 0.32), (0.10, 0.04, 0.16), 12, 108))
    m = cv.mask()
    for k in range(12):
        a = math.radians(k * 30)
        r0 = 36 if k % 3 else 31
        m.capsule(60 + r0 * math.sin(a), 60 - r0 * math.cos(a),
                  60 + 44 * math.sin(a), 60 - 44 * math.cos(a), 2.2 if k % 3 == 0 else 1.3)
    cv.fill(m, (1.0, 0.92, 0.70))
    m = cv.mask()
    m.circle(60, 60, 6)
    cv.fill(m, (1.0, 0.58, 0.12))
    return cv


def second_hand():
    cv = Canvas(120, 120)
    pts = [(60, 8), (64.5, 20), (62.5, 20), (62.5, 72), (57.5, 72), (57.5, 20), (55.5, 20)]
    m = cv.mask()
    m.polygon(pts)
    m.polyline(pts, 1.6, closed=True)
    m.circle(60, 60, 8.5)
    cv.fill(m, INK)
    m = cv.mask()
    m.polygon([(60, 10.5), (63, 20.5), (61.3, 20.5), (61.3, 71), (58.7, 71), (58.7, 20.5), (57, 20.5)])
    m.circle(60, 60, 6.5)
    cv.fill(m, (1.0, 0.30, 0.12))
    m = cv.mask()
    m.circle(60, 60, 2.5)
    cv.fill(m, GLOW)
    return cv


def arrow():
    cv = Canvas(64, 64)
    pts = [(22, 4), (42, 4), (42, 30), (58, 30), (32, 60), (6, 30), (22, 30)]
    m = cv.mask()
    m.polygon(pts)
    cv.fill(m, (1.0, 0.30, 0.05))
    m = cv.mask()
    m.polygon([(26, 8), (38, 8), (38, 34), (48, 34), (32, 53), (16, 34), (26, 34)])
    cv.fill(m, vgrad((1.0, 0.75, 0.25), (1.0, 0.95, 0.6), 8, 53))
    return cv


def number_font():
    """Digits 0-9 side by side, each in its own 42 x 70 cell; nothing crosses a cell edge."""
    cv = Canvas(420, 70)
    sx, sy = 4.3, 5.5
    for d in range(10):
        ch = str(d)
        x0, x1 = font.glyph_extent(ch)
        left = 42 * d + 21 - (x1 - x0) * sx / 2.0
        base = 62.0
        for grow, col in ((5.5, INK), (3.4, None)):
            m = cv.mask()
            for s in font.GLYPHS[ch]:
                m.polyline([(left + (p[0] - x0) * sx, base - p[1] * sy) for p in s], grow)
            for j in range(70):
                for i in list(range(0, 42 * d)) + list(range(42 * d + 42, 420)):
                    m.v[j * 420 + i] = 0.0
            cv.fill(m, col if col else vgrad((1.0, 1.0, 0.88), (1.0, 0.62, 0.12), base - 55, base))
    return cv


# ----------------------------------------------------------------------------- effects

def wave_sprite():
    cv = Canvas(128, 128)
    for r, half, a in ((24, 4.0, 1.0), (40, 3.5, 0.85), (55, 3.0, 0.7)):
        m = cv.mask()
        m.ring(64, 64, r, half + 3.0)
        cv.fill(m, (0.45, 0.85, 1.0, a * 0.45))
        m = cv.mask()
        m.ring(64, 64, r, half)
        cv.fill(m, (0.85, 1.0, 1.0, a))
    return cv


def spark_sprite():
    cv = Canvas(64, 64)

    def glow(x, y):
        d = math.hypot(x - 32, y - 32) / 30.0
        if d >= 1.0:
            return (0, 0, 0, 0)
        a = (1.0 - d) ** 1.6
        c = lerp_color((1.0, 0.95, 1.0), (0.75, 0.35, 1.0), d * 1.4)
        return (c[0], c[1], c[2], a)
    cv.fill_all(glow)
    m = cv.mask()
    m.capsule(6, 32, 58, 32, 1.6)
    m.capsule(32, 6, 32, 58, 1.6)
    cv.fill(m, (1.0, 0.95, 1.0, 0.9))
    return cv


def sparkle_sprite():
    cv = Canvas(64, 64)
    pts = []
    for k in range(10):
        a = math.radians(k * 36 - 90)
        r = 29 if k % 2 == 0 else 11
        pts.append((32 + r * math.cos(a), 33 + r * math.sin(a)))
    m = cv.mask()
    m.polygon(pts)
    cv.fill(m, (1.0, 0.75, 0.15))
    pts2 = [(32 + (p[0] - 32) * 0.62, 33 + (p[1] - 33) * 0.62) for p in pts]
    m = cv.mask()
    m.polygon(pts2)
    cv.fill(m, (1.0, 1.0, 0.75))
    return cv


def smoke_sprite():
    cv = Canvas(64, 64)
    rng = Rng(5)
    blobs = [(32 + rng.uniform(-9, 9), 32 + rng.uniform(-9, 9), rng.uniform(10, 15)) for _ in range(7)]

    def puff(x, y):
        a = 0.0
        for bx, by, br in blobs:
            d = math.hypot(x - bx, y - by) / br
            if d < 1.0:
                a = max(a, (1.0 - d * d))
        edge = math.hypot(x - 32, y - 32)
        if edge > 30.5 or a <= 0.0:
            return (0, 0, 0, 0)
        g = 0.55 + 0.25 * (1.0 - (y / 64.0))
        return (g, g * 0.96, g * 1.02, min(1.0, a * 0.9))
    cv.fill_all(puff)
    return cv


# ----------------------------------------------------------------------------- model textures

def shade_ramp():
    """Brightness ramp along u, read by the models' emissive channel."""
    cv = Canvas(64, 4)
    cv.fill_all(lambda x, y: (0.28 + 0.72 * x / 64.0,) * 3 + (1.0,))
    return cv


def ground_texture():
    n = 128
    rng = Rng(31)
    cells = 16
    grid = [[rng.uniform() for _ in range(cells)] for _ in range(cells)]

    def noise(x, y):
        gx, gy = x / n * cells, y / n * cells
        i0, j0 = int(gx) % cells, int(gy) % cells
        i1, j1 = (i0 + 1) % cells, (j0 + 1) % cells
        fx, fy = gx - int(gx), gy - int(gy)
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        a = grid[j0][i0] + (grid[j0][i1] - grid[j0][i0]) * fx
        b = grid[j1][i0] + (grid[j1][i1] - grid[j1][i0]) * fx
        return a + (b - a) * fy
    cv = Canvas(n, n)

    def fn(x, y):
        t = noise(x, y) * 0.7 + noise(x * 2 % n, y * 2 % n) * 0.3
        c = lerp_color((0.07, 0.10, 0.12), (0.16, 0.24, 0.17), t)
        return (c[0], c[1], c[2], 1.0)
    cv.fill_all(fn)
    # a few soft tufts; little contrast, since the ground is drawn without mip levels
    for _ in range(60):
        x, y = rng.uniform(0, n), rng.uniform(0, n)
        m = cv.mask()
        for dx in (-n, 0, n):
            for dy in (-n, 0, n):
                m.capsule(x + dx, y + dy, x + dx + rng.uniform(-2, 2), y + dy - rng.uniform(3, 6), 1.0)
        cv.fill(m, (0.17, 0.26, 0.17, 0.45))
    return cv


FRONT_END = {
    "Data/Texture/Black.png": black,
    "Data/Texture/Title/Title Ilust.png": title_illustration,
    "Data/Texture/Title/ClicktoStart.png": lambda: prompt("Click to Start", 420, 72),
    "Data/Texture/ResultScene/ResultScene.png": result_background,
    "Data/Texture/ResultScene/ClicktoTitle.png": lambda: prompt("Click to Title", 300, 56),
    "Data/Texture/ResultScene/GameClear.png": lambda: end_picture("GAME CLEAR", ((1.0, 0.98, 0.6), (1.0, 0.55, 0.05))),
    "Data/Texture/ResultScene/GameOver.png": lambda: end_picture("GAME OVER", ((0.85, 0.55, 1.0), (0.55, 0.05, 0.35))),
    "Data/Texture/GameScene/houseIcon.png": house_icon,
    "Data/Texture/GameScene/HPGageFrame.png": hp_frame,
    "Data/Texture/GameScene/HPGage.png": hp_bar,
    "Data/Texture/GameScene/candyIcon.png": candy_icon,
    "Data/Texture/GameScene/clock.png": clock_face,
    "Data/Texture/GameScene/secondHand.png": second_hand,
    "Data/Texture/GameScene/Arrow.png": arrow,
    "Data/Texture/GameScene/gourdfestNum.png": number_font,
    "Data/Texture/GameScene/Attack.png": wave_sprite,
    "Data/Texture/GameScene/BodyAttackParticle.png": spark_sprite,
    "Data/Texture/GameScene/ItemCatch.png": sparkle_sprite,
    "Data/Texture/GameScene/Smoke.png": smoke_sprite,
}
