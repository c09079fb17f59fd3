"""Every model of the game, built in the game's frame (see mesh.py)."""
import math

from mesh import (Model, Material, Part, Xf, IDENTITY, box, cone, ellipsoid, grid, lathe, prism,
                  rot_x, rot_y, rot_z, scale, translate, triangulate, v_add, v_cross, v_dot,
                  v_norm, v_scale, v_sub)
from raster import Rng

SHADE = "shade.png"

# Stage layout shared by the visible and the collision models
DOOR_RADIUS = 212.0
DOOR_HALF = 24.0          # half width of a door gap, door-local x
DOOR_HEIGHT = 20.0        # door leaf height
WALL_HALF = 2.0           # ring wall half thickness
WALL_HEIGHT = 44.0
# outer fence that keeps the bat on the stage; beyond where ghosts appear (radius 300) and
# where retreating ghosts finish fading out (about radius 330), so none walks through it
OUTER_RADIUS = 345.0
GROUND_RADIUS = 1400.0
HOUSE_RADIUS = 32.5       # widest radius of the house body


def lit(name, rgb, alpha=1.0, glow=0.75, double=False):
    """A material lit mostly by its own emission, shaded by the brightness ramp."""
    return Material(name, (rgb[0], rgb[1], rgb[2], alpha),
                    emissive=tuple(min(1.0, c * glow) for c in rgb), emissive_texture=SHADE,
                    blend=alpha < 1.0, double=double)


def lamp(name, rgb):
    return Material(name, (rgb[0], rgb[1], rgb[2], 1.0), emissive=rgb, emissive_texture=SHADE)


def full_bright(part):
    part.uv = [(0.98, 0.5)] * len(part.pos)


def on_ring(angle_deg, r, y=0.0):
    a = math.radians(angle_deg)
    return (r * math.sin(a), y, r * math.cos(a))


def door_frame(k):
    """Door k's local frame: origin on the ring at ground level, local z radial (outward)."""
    return translate(0, 0, DOOR_RADIUS).then(rot_y(90.0 * k))


# ----------------------------------------------------------------------------- player

BAT_BODY = (0.36, 0.16, 0.48)
BAT_WING = (0.46, 0.22, 0.58)
BAT_BONE = (0.22, 0.08, 0.30)


def bat_main():
    m = Model()
    body = m.material(lit("BatBody", BAT_BODY))
    eyes = m.material(lamp("BatEyes", (1.0, 0.85, 0.2)))
    fang = m.material(lit("BatFang", (1.0, 1.0, 0.95), glow=0.8))
    nose = m.material(lit("BatNose", (0.95, 0.45, 0.65)))
    pb, pe, pf, pn = Part(), Part(), Part(), Part()
    ellipsoid(pb, (0, 0, 0), (0.55, 0.62, 0.78))
    ellipsoid(pb, (0, 0.38, 0.62), (0.46, 0.42, 0.42))
    for sgn in (-1, 1):
        cone(pb, (0, 0, 0), 0.17, 0.5, 8, rot_z(-sgn * 14).then(translate(sgn * 0.24, 0.66, 0.58)))
        ellipsoid(pb, (sgn * 0.22, -0.62, -0.15), (0.12, 0.1, 0.16))
        ellipsoid(pe, (sgn * 0.17, 0.48, 0.97), (0.1, 0.11, 0.07), segments=10, rings=6)
        cone(pf, (0, 0, 0), 0.045, 0.16, 6, rot_x(180).then(translate(sgn * 0.08, 0.22, 0.98)))
    ellipsoid(pn, (0, 0.34, 1.03), (0.09, 0.06, 0.05), segments=8, rings=5)
    full_bright(pe)
    m.node("Body", [(body, pb), (eyes, pe), (fang, pf), (nose, pn)])
    return m


def bat_wing(side):
    """One wing on the +x side (side = 1) or mirrored to -x (side = -1), hinged at the origin."""
    m = Model()
    skin = m.material(lit("WingSkin", BAT_WING, double=True))
    bone = m.material(lit("WingBone", BAT_BONE))
    outline = [(0.32, 0.30), (0.75, 0.46), (1.15, 0.52), (1.6, 0.50), (1.95, 0.42), (2.35, 0.26),
               (2.70, 0.02), (2.40, -0.40), (2.20, -0.30), (1.95, -0.34), (1.75, -0.72),
               (1.50, -0.50), (1.28, -0.44), (1.05, -0.80), (0.80, -0.50), (0.55, -0.40),
               (0.32, -0.48)]
    lift = lambda x: 0.16 * (x - 0.3)  # dihedral: the wing rises toward the tip
    t = 0.035
    tris = triangulate(outline)
    ps = Part()
    top = [(x, lift(x) + t, z) for x, z in outline]
    bot = [(x, lift(x) - t, z) for x, z in outline]
    polys = []
    for a, b, c in tris:
        polys.append([top[a], top[c], top[b]])   # counter-clockwise (x, z) -> faces up after reversal
        polys.append([bot[a], bot[b], bot[c]])
    n = len(outline)
    for k in range(n):
        a, b = k, (k + 1) % n
        polys.append([top[a], top[b], bot[b], bot[a]])
    ps.add_flat(polys)
    pb = Part()
    bones = [((0.3, 0.0, 0.30), (1.15, 0.0, 0.52)), ((1.15, 0.0, 0.52), (1.95, 0.0, 0.42)),
             ((1.95, 0.0, 0.42), (2.70, 0.0, 0.02)), ((1.95, 0.0, 0.42), (2.40, 0.0, -0.40)),
             ((1.95, 0.0, 0.42), (1.75, 0.0, -0.72)), ((1.95, 0.0, 0.42), (1.05, 0.0, -0.80))]
    for p0, p1 in bones:
        p0 = (p0[0], lift(p0[0]) + 0.03, p0[2])
        p1 = (p1[0], lift(p1[0]) + 0.03, p1[2])
        d = v_sub(p1, p0)
        length = math.sqrt(v_dot(d, d))
        dirn = v_norm(d)
        # a thin rod along dirn: build along +y, then turn y onto dirn
        yaxis = dirn
        xaxis = v_norm(v_cross(yaxis, (0, 1, 0.001)))
        zaxis = v_cross(xaxis, yaxis)
        xf = Xf(((xaxis[0], yaxis[0], zaxis[0]), (xaxis[1], yaxis[1], zaxis[1]), (xaxis[2], yaxis[2], zaxis[2])), p0)
        lathe(pb, [(0.0, 0.0), (0.05, 0.0), (0.035, length), (0.0, length)], 6, xf)
    sidexf = IDENTITY if side > 0 else scale(-1, 1, 1)
    fin_s, fin_b = Part(), Part()
    fin_s.extend(ps, sidexf)
    fin_b.extend(pb, sidexf)
    m.node("WingRight" if side > 0 else "WingLeft", [(skin, fin_s), (bone, fin_b)])
    return m


# ----------------------------------------------------------------------------- ghost

def ghost_body_rows(segments=24):
    prof = [(0.0, -2.5), (1.5, -3.0), (2.5, -3.75), (3.0, -4.15), (3.0, -3.2), (2.9, -1.6),
            (2.88, 0.0), (2.8, 1.4), (2.5, 2.6), (1.9, 3.55), (1.0, 4.1), (0.0, 4.3)]
    wave_w = [0.0, 0.25, 0.6, 1.0, 0.8, 0.25, 0, 0, 0, 0, 0, 0]
    rows = []
    for i in range(segments):
        phi = 2 * math.pi * i / segments
        s, c = math.sin(phi), math.cos(phi)
        wave = 0.45 * math.cos(6 * phi)
        rows.append([(r * s, y + wave * wave_w[j], r * c) for j, (r, y) in enumerate(prof)])
    return rows


def ghost():
    m = Model()
    sheet = m.material(lit("GhostSheet", (0.88, 0.93, 1.0), alpha=0.82, glow=0.72))
    face = m.material(Material("GhostFace", (0.10, 0.03, 0.16, 0.95), emissive=(0.05, 0.0, 0.08),
                               emissive_texture=SHADE, blend=True))
    cheek = m.material(lit("GhostCheek", (1.0, 0.62, 0.78), alpha=0.9, glow=0.7))
    ps, pf, pc = Part(), Part(), Part()
    grid(ps, ghost_body_rows(), wrap_u=True)
    for sgn in (-1, 1):
        ellipsoid(ps, (0, 0, 0), (0.95, 0.55, 0.6), 12, 8, rot_z(sgn * 35).then(translate(sgn * 2.95, 0.1, 0.4)))
        ellipsoid(pf, (sgn * 1.0, 1.35, 2.45), (0.4, 0.62, 0.35), 12, 8)
        ellipsoid(pc, (sgn * 1.75, 0.25, 2.2), (0.42, 0.25, 0.25), 10, 6)
    ellipsoid(pf, (0, 0.0, 2.62), (0.5, 0.42, 0.3), 12, 8)
    m.node("Ghost", [(sheet, ps), (face, pf), (cheek, pc)])
    return m


# ----------------------------------------------------------------------------- candy

def candy():
    m = Model()
    pink = m.material(lit("CandyPink", (1.0, 0.28, 0.60), glow=0.85))
    white = m.material(lit("CandyWhite", (1.0, 0.95, 0.97), glow=0.85))
    wrap = m.material(lit("CandyWrap", (1.0, 0.82, 0.15), glow=0.85))
    pp, pw, pr = Part(), Part(), Part()
    along_x = rot_z(-90)   # build along +y, lay along +x
    bands = 6
    for b in range(bands):
        t0, t1 = b / bands, (b + 1) / bands
        prof = []
        for k in range(4):
            t = t0 + (t1 - t0) * k / 3
            th = math.pi * t
            prof.append((math.sin(th), -math.cos(th)))
        lathe(pp if b % 2 == 0 else pw, prof, 14, scale(0.42, 0.58, 0.42).then(along_x))
    for sgn in (-1, 1):
        xf = along_x if sgn > 0 else rot_z(90)
        lathe(pr, [(0.0, 0.5), (0.14, 0.5), (0.12, 0.62), (0.30, 0.86), (0.44, 1.0), (0.0, 0.97)], 10, xf, smooth=False)
    m.node("Candy", [(pink, pp), (white, pw), (wrap, pr)])
    return m


# ----------------------------------------------------------------------------- house

HOUSE_BASE = -25.0


def pumpkin_radius(y):
    prof = [(-25.0, 19.0), (-23.5, 25.0), (-20.0, 29.5), (-14.0, 32.0), (-7.0, 32.5), (0.0, 31.5),
            (5.0, 29.0), (9.0, 24.0), (11.5, 16.0), (12.5, 7.0)]
    if y <= prof[0][0]:
        return prof[0][1]
    for (y0, r0), (y1, r1) in zip(prof, prof[1:]):
        if y <= y1:
            return r0 + (r1 - r0) * (y - y0) / (y1 - y0)
    return prof[-1][1]


def lobes(phi):
    return 1.0 - 0.06 * (1.0 - math.cos(10 * phi)) * 0.5


def pumpkin_point(phi, y, lift=0.0):
    r = pumpkin_radius(y) * lobes(phi) + lift
    return (r * math.sin(phi), y, r * math.cos(phi))


def decal(part, outline, facing_deg, lift=0.35, levels=2):
    """A flat 2D shape (u along the surface to the viewer's left-to-right, v = height)
    laid onto the pumpkin body, facing outward at the given angle."""
    tris = triangulate(outline)
    base = math.radians(facing_deg)
    polys = []
    for a, b, c in tris:
        stack = [(outline[a], outline[b], outline[c])]
        for _ in range(levels):
            nxt = []
            for p, q, r in stack:
                pq = ((p[0] + q[0]) / 2, (p[1] + q[1]) / 2)
                qr = ((q[0] + r[0]) / 2, (q[1] + r[1]) / 2)
                rp = ((r[0] + p[0]) / 2, (r[1] + p[1]) / 2)
                nxt += [(p, pq, rp), (pq, q, qr), (rp, qr, r), (pq, qr, rp)]
            stack = nxt
        for tri in stack:
            pts = []
            for u, v in tri:
                phi = base - u / pumpkin_radius(v)
                pts.append(pumpkin_point(phi, v, lift))
            n = v_cross(v_sub(pts[1], pts[0]), v_sub(pts[2], pts[0]))
            mid = v_scale(v_add(v_add(pts[0], pts[1]), pts[2]), 1.0 / 3)
            if v_dot(n, (mid[0], 0.0, mid[2])) < 0:
                pts = [pts[0], pts[2], pts[1]]
            polys.append(pts)
    part.add_flat(polys)


def house():
    m = Model()
    skin = m.material(lit("Pumpkin", (1.0, 0.50, 0.08), glow=0.78))
    hat = m.material(lit("Roof", (0.42, 0.20, 0.56), glow=0.7))
    band = m.material(lit("RoofBand", (1.0, 0.78, 0.20), glow=0.8))
    wood = m.material(lit("Door", (0.45, 0.22, 0.10), glow=0.6))
    light = m.material(lamp("Window", (1.0, 0.88, 0.40)))
    brick = m.material(lit("Chimney", (0.55, 0.25, 0.18), glow=0.65))
    stem = m.material(lit("Stem", (0.35, 0.55, 0.18), glow=0.7))
    p_skin, p_hat, p_band, p_wood, p_light, p_brick, p_stem = (Part() for _ in range(7))
    # body: a ribbed pumpkin with a flat floor
    ys = [HOUSE_BASE + k * (37.5 / 24) for k in range(25)]
    rows = []
    segs = 60
    for i in range(segs):
        phi = 2 * math.pi * i / segs
        col = [(0.0, HOUSE_BASE, 0.0)] + [pumpkin_point(phi, y) for y in ys] + [(0.0, 12.0, 0.0)]
        rows.append(col)
    grid(p_skin, rows, wrap_u=True)
    # witch-hat roof with brim and band
    tilt = rot_z(-5).then(translate(0, 0, 0))
    lathe(p_hat, [(0.0, 9.6), (24.0, 9.6), (24.2, 10.4), (17.5, 10.9), (12.0, 15.5), (7.0, 20.5),
                  (3.0, 25.5), (0.0, 28.0)], 32, tilt)
    lathe(p_band, [(16.9, 11.4), (17.6, 11.4), (15.9, 13.6), (15.2, 13.6)], 32, tilt)
    # chimney and a curly stem on top of the hat
    box(p_brick, 9.0, 13.0, 6.0, 22.0, -12.0, -8.0)
    box(p_brick, 8.5, 13.5, 22.0, 23.5, -12.5, -7.5)
    lathe(p_stem, [(0.0, 0.0), (0.9, 0.0), (0.7, 2.5), (0.0, 3.0)], 8,
          rot_z(-40).then(translate(-2.2, 27.2, 0.0)))
    # door and windows on the front (+z), windows on every side
    door = [(-5.0, HOUSE_BASE + 0.6), (5.0, HOUSE_BASE + 0.6), (5.0, -14.0)]
    door += [(5.0 * math.cos(math.radians(a)), -14.0 + 5.0 * math.sin(math.radians(a))) for a in range(15, 180, 15)]
    door += [(-5.0, -14.0)]
    decal(p_wood, door, 0.0)
    decal(p_light, [(-1.2, -18.0), (-0.4, -18.0), (-0.4, -17.2), (-1.2, -17.2)], 0.0, lift=0.55, levels=0)
    for side in (0, 90, 180, 270):
        for sgn in (-1, 1):
            tri = [(sgn * 12.5 - 4.5, -4.0), (sgn * 12.5 + 4.5, -4.0), (sgn * 12.5 + sgn * 1.5, 4.0)]
            decal(p_light, tri, side, lift=0.4)
        if side != 0:
            arch = [(-3.5, -16.0), (3.5, -16.0), (3.5, -11.0)]
            arch += [(3.5 * math.cos(math.radians(a)), -11.0 + 3.5 * math.sin(math.radians(a))) for a in range(20, 180, 20)]
            arch += [(-3.5, -11.0)]
            decal(p_light, arch, side, lift=0.4)
    full_bright(p_light)
    m.node("House", [(skin, p_skin), (hat, p_hat), (band, p_band), (wood, p_wood), (light, p_light),
                     (brick, p_brick), (stem, p_stem)])
    return m


# ----------------------------------------------------------------------------- doors

def door_leaf():
    """One leaf of a wooden picket gate: x in [0, 24], y in [0, 20], thin in z."""
    m = Model()
    wood = m.material(lit("Gate", (0.62, 0.33, 0.12), glow=0.72))
    iron = m.material(lit("GateIron", (0.22, 0.18, 0.26), glow=0.6))
    pw, pi = Part(), Part()
    w, h = DOOR_HALF, DOOR_HEIGHT
    box(pw, 0.0, 1.6, 0.0, h, -0.5, 0.5)               # meeting stile, on the door's centre line
    box(pw, w - 1.6, w, 0.0, h, -0.5, 0.5)             # hinge stile, at the wall
    for y0 in (1.0, 9.2, 17.4):
        box(pw, 1.6, w - 1.6, y0, y0 + 1.6, -0.45, 0.45)
    x = 3.0
    while x + 1.3 < w - 1.6:
        box(pw, x, x + 1.3, 0.5, h - 1.6, -0.3, 0.3, skip=("top",))
        pw.add_flat([[(x, h - 1.6, 0.3), (x + 1.3, h - 1.6, 0.3), (x + 0.65, h - 0.4, 0.0)],
                     [(x + 1.3, h - 1.6, -0.3), (x, h - 1.6, -0.3), (x + 0.65, h - 0.4, 0.0)],
                     [(x, h - 1.6, -0.3), (x, h - 1.6, 0.3), (x + 0.65, h - 0.4, 0.0)],
                     [(x + 1.3, h - 1.6, 0.3), (x + 1.3, h - 1.6, -0.3), (x + 0.65, h - 0.4, 0.0)]])
        x += 2.9
    # diagonal brace and iron bands
    d0, d1 = (1.6, 2.6), (w - 1.6, h - 3.0)
    ang = math.degrees(math.atan2(d1[1] - d0[1], d1[0] - d0[0]))
    length = math.hypot(d1[0] - d0[0], d1[1] - d0[1])
    box(pw, 0.0, length, -0.7, 0.7, -0.42, 0.42, rot_z(ang).then(translate(d0[0], d0[1], 0.0)))
    for y0 in (2.0, 16.0):                              # hinge straps
        box(pi, w - 6.0, w + 0.2, y0, y0 + 1.0, -0.65, 0.65)
    box(pi, 0.3, 2.2, 9.0, 12.0, -0.7, 0.7)            # latch
    m.node("Leaf", [(wood, pw), (iron, pi)])
    return m


# ----------------------------------------------------------------------------- stage

def wall_ring(part, r_mid, half, height, gaps, step_deg=3.0, jamb_half=DOOR_HALF):
    """A thick wall on a circle with straight-cut gaps at the given door angles. Every face
    points out of the wall's solid: the inner side toward the centre, the outer side away
    from it, the jamb ends into the gaps. gaps empty gives a closed ring."""
    r_in, r_out = r_mid - half, r_mid + half
    arcs = []
    if not gaps:
        n = int(math.ceil(360.0 / step_deg))
        angles = [360.0 * k / n for k in range(n + 1)]
        arcs.append((angles, angles, False))
    else:
        g = sorted(gaps)
        for k in range(len(g)):
            a0, a1 = g[k], g[(k + 1) % len(g)] + (360.0 if k + 1 == len(g) else 0.0)
            lists = []
            for r in (r_in, r_out):
                off = math.degrees(math.asin(jamb_half / r))
                s0, s1 = a0 + off, a1 - off
                n = max(1, int(math.ceil((s1 - s0) / step_deg)))
                lists.append([s0 + (s1 - s0) * j / n for j in range(n + 1)])
            arcs.append((lists[0], lists[1], True))
    polys = []   # (polygon, direction it must face)
    up = lambda p: (p[0], height, p[2])
    for ins, outs, ends in arcs:
        for j in range(len(ins) - 1):
            i0, i1 = on_ring(ins[j], r_in), on_ring(ins[j + 1], r_in)
            o0, o1 = on_ring(outs[j], r_out), on_ring(outs[j + 1], r_out)
            mid = on_ring((ins[j] + ins[j + 1]) * 0.5, 1.0)
            polys.append(([i0, i1, up(i1), up(i0)], v_scale(mid, -1.0)))   # inner face
            polys.append(([o0, o1, up(o1), up(o0)], mid))                  # outer face
            polys.append(([up(i0), up(o0), up(o1), up(i1)], (0.0, 1.0, 0.0)))
        if ends:
            for ia, oa, toward in ((ins[0], outs[0], -1.0), (ins[-1], outs[-1], 1.0)):
                i0, o0 = on_ring(ia, r_in), on_ring(oa, r_out)
                # the jamb faces along the ring toward its gap
                tangent = on_ring(ia + 90.0, 1.0)
                polys.append(([i0, o0, up(o0), up(i0)], v_scale(tangent, toward)))
    fixed = []
    for p, want in polys:
        n = v_cross(v_sub(p[1], p[0]), v_sub(p[2], p[0]))
        fixed.append(p if v_dot(n, want) > 0 else list(reversed(p)))
    part.add_flat(fixed)


def house_block(part):
    """The house's footprint as a closed prism, outward faces, y from 0 to 38."""
    outline = []
    for k in range(20):
        phi = 2 * math.pi * k / 20
        outline.append((HOUSE_RADIUS * math.sin(phi), HOUSE_RADIUS * math.cos(phi)))
    prism(part, outline, 0.0, 38.0)


def collision_wall():
    m = Model()
    ring, outer, blockp = Part(), Part(), Part()
    wall_ring(ring, DOOR_RADIUS, WALL_HALF, WALL_HEIGHT, [0.0, 90.0, 180.0, 270.0])
    wall_ring(outer, OUTER_RADIUS, WALL_HALF, WALL_HEIGHT, [], step_deg=3.0)
    house_block(blockp)
    m.node("RingWall", [(None, ring)])
    m.node("OuterFence", [(None, outer)])
    m.node("HouseBlock", [(None, blockp)])
    return m


def enemy_collision_wall():
    m = Model()
    ring = Part()
    wall_ring(ring, DOOR_RADIUS, WALL_HALF, WALL_HEIGHT, [0.0, 90.0, 180.0, 270.0])
    m.node("RingWall", [(None, ring)])
    return m


def collision_door():
    """A closed box across one door gap in the door-local frame, reaching half a unit into
    the wall ends on both sides."""
    m = Model()
    p = Part()
    box(p, -DOOR_HALF - 0.5, DOOR_HALF + 0.5, 0.0, WALL_HEIGHT, -1.0, 1.0)
    m.node("Door", [(None, p)])
    return m


def collision_ground():
    m = Model()
    p = Part()
    r = GROUND_RADIUS
    p.add_flat([[(-r, 0.0, -r), (-r, 0.0, r), (r, 0.0, r), (r, 0.0, -r)]])
    m.node("Ground", [(None, p)])
    return m


def collision_house():
    m = Model()
    p = Part()
    house_block(p)
    m.node("House", [(None, p)])
    return m


def fence_ring(parts, r_mid, gaps, bar_step, post_step_deg):
    """The visible fence: a stone plinth, iron bars with spear tips, two rails and pillars."""
    stone, iron, pillar = parts
    wall_ring(stone, r_mid, 1.5, 5.0, gaps, step_deg=3.0)
    for y0 in (20.0, 37.0):
        tmp = Part()
        wall_ring(tmp, r_mid, 0.3, 1.2, gaps, step_deg=4.0)
        iron.extend(tmp, translate(0, y0, 0))
    # bars along each arc
    circumference = 2 * math.pi * r_mid
    n = int(circumference / bar_step)
    for k in range(n):
        a = 360.0 * k / n
        if any(abs(((a - g + 180) % 360) - 180) < math.degrees(math.asin((DOOR_HALF + 1.0) / r_mid)) for g in gaps):
            continue
        xf = rot_y(a + 45.0).then(translate(*on_ring(a, r_mid)))
        lathe(iron, [(0.5, 5.0), (0.5, 40.5), (0.9, 41.0), (0.0, 44.0)], 4, xf)
    # pillars
    m = int(round(360.0 / post_step_deg))
    for k in range(m):
        a = 360.0 * k / m
        if any(abs(((a - g + 180) % 360) - 180) < math.degrees(math.asin((DOOR_HALF + 6.0) / r_mid)) for g in gaps):
            continue
        xf = rot_y(a).then(translate(*on_ring(a, r_mid)))
        box(pillar, -2.5, 2.5, 0.0, 46.0, -2.5, 2.5, xf, skip=("bottom",))
        cone(pillar, (0, 46.0, 0), 3.6, 3.5, 4, rot_y(45).then(xf))


def small_pumpkin(part_skin, part_stem, at, r, turn=0.0, glow_part=None):
    xf = rot_y(turn).then(translate(*at))
    lathe(part_skin, [(0.0, 0.0), (0.75 * r, 0.05 * r), (r, 0.45 * r), (0.9 * r, 0.95 * r),
                      (0.5 * r, 1.22 * r), (0.0, 1.15 * r)], 20, xf,
          radial=lambda phi, y: 1.0 - 0.08 * (1.0 - math.cos(8 * phi)) * 0.5)
    lathe(part_stem, [(0.0, 1.1 * r), (0.16 * r, 1.1 * r), (0.12 * r, 1.5 * r), (0.0, 1.5 * r)], 6, xf)
    if glow_part is not None:
        face = Part()
        for sgn in (-1, 1):
            face.add_flat([[(sgn * 0.38 * r - 0.17 * r, 0.62 * r, 0.0), (sgn * 0.38 * r + 0.17 * r, 0.62 * r, 0.0),
                            (sgn * 0.38 * r, 0.85 * r, 0.0)]])
        face.add_flat([[(-0.3 * r, 0.22 * r, 0.0), (0.3 * r, 0.22 * r, 0.0), (0.5 * r, 0.38 * r, 0.0),
                        (-0.5 * r, 0.38 * r, 0.0)]])
        for k, p in enumerate(face.pos):
            face.pos[k] = (p[0], p[1], 0.97 * r * math.sqrt(max(0.0, 1.0 - (p[0] / r) ** 2)) + 0.05 * r)
        face.nrm = [(0.0, 0.0, 1.0)] * len(face.pos)
        glow_part.extend(face, xf)


def draw_stage():
    m = Model()
    ground = m.material(Material("Ground", (1.0, 1.0, 1.0, 1.0), emissive=(0.62, 0.62, 0.68),
                                 texture="ground.png", emissive_texture="ground.png", roughness=1.0))
    stone = m.material(lit("Stone", (0.50, 0.47, 0.56), glow=0.7))
    iron = m.material(lit("Iron", (0.24, 0.20, 0.30), glow=0.75))
    pillar = m.material(lit("Pillar", (0.40, 0.36, 0.46), glow=0.7))
    flag = m.material(lit("PathStone", (0.56, 0.52, 0.50), glow=0.7))
    grave = m.material(lit("Grave", (0.46, 0.46, 0.52), glow=0.72))
    pskin = m.material(lit("Pumpkin", (1.0, 0.52, 0.08), glow=0.8))
    pstem = m.material(lit("Stem", (0.30, 0.50, 0.16), glow=0.7))
    pglow = m.material(lamp("PumpkinGlow", (1.0, 0.90, 0.35)))
    rng = Rng(2024)

    # ground disc with tiling texture coordinates
    pg = Part()
    radii = [0, 20, 45, 80, 130, 180, 212, 250, 290, 340, 420, 560, 760, 1000, GROUND_RADIUS]
    segs = 72
    rows = []
    for i in range(segs):
        a = 360.0 * i / segs
        rows.append([on_ring(a, r) for r in radii])
    tmp = Part()
    grid(tmp, rows, wrap_u=True, flip=True)
    tmp.nrm = [(0.0, 1.0, 0.0)] * len(tmp.pos)
    tmp.uv = [(p[0] / 32.0, p[2] / 32.0) for p in tmp.pos]
    for t in tmp.tri:
        n = v_cross(v_sub(tmp.pos[t[1]], tmp.pos[t[0]]), v_sub(tmp.pos[t[2]], tmp.pos[t[0]]))
        assert n[1] > 0
    pg.extend(tmp)

    # flagstone paths from the house to each door and on to the outer fence
    pf = Part()
    for k in range(4):
        r = 40.0
        while r < OUTER_RADIUS - 8:
            for side in (-1, 1):
                w = rng.uniform(4.2, 5.4)
                d = rng.uniform(4.2, 5.4)
                turn = rng.uniform(-12, 12)
                x = side * 3.1 + rng.uniform(-0.5, 0.5)
                xf = rot_y(turn).then(translate(x, 0.0, r)).then(rot_y(90.0 * k))
                box(pf, -w / 2, w / 2, 0.0, 0.5, -d / 2, d / 2, xf, skip=("bottom",))
            r += 6.2

    # fences
    ps, pi, pp = Part(), Part(), Part()
    fence_ring((ps, pi, pp), DOOR_RADIUS, [0.0, 90.0, 180.0, 270.0], 5.0, 18.0)
    fence_ring((ps, pi, pp), OUTER_RADIUS, [], 6.5, 10.0)

    # door frames: two pillars with lantern pumpkins on top and a lintel with one more
    pk_skin, pk_stem, pk_glow = Part(), Part(), Part()
    for k in range(4):
        f = door_frame(k)
        for sgn in (-1, 1):
            x0 = DOOR_HALF if sgn > 0 else -DOOR_HALF - 5.5
            box(pp, x0, x0 + 5.5, 0.0, 50.0, -2.75, 2.75, f, skip=("bottom",))
            at = f.point((x0 + 2.75, 50.0, 0.0))
            small_pumpkin(pk_skin, pk_stem, at, 2.3, 90.0 * k + 180.0, pk_glow)
        box(pi, -DOOR_HALF, DOOR_HALF, 45.0, 47.5, -1.2, 1.2, f)
        small_pumpkin(pk_skin, pk_stem, f.point((0.0, 47.5, 0.0)), 2.6, 90.0 * k, pk_glow)

    # jack-o'-lanterns around the house (none on the bat's start line at +z)
    for k in range(10):
        a = 18.0 + k * 36.0 + rng.uniform(-6, 6)
        r = rng.uniform(44, 58)
        at = on_ring(a, r)
        small_pumpkin(pk_skin, pk_stem, at, rng.uniform(2.0, 3.2), a + rng.uniform(-20, 20), pk_glow)
    # a few more by the inside of the fence
    for k in range(12):
        a = 45.0 + 90.0 * (k % 4) + rng.uniform(-25, 25)
        r = rng.uniform(180, 200)
        small_pumpkin(pk_skin, pk_stem, on_ring(a, r), rng.uniform(2.5, 4.0), a + 180.0, pk_glow)

    # gravestones between the ring and the outer fence
    pgr = Part()
    for k in range(28):
        a = rng.uniform(0, 360)
        if min(abs(((a - g + 180) % 360) - 180) for g in (0, 90, 180, 270)) < 10:
            a += 20.0
        r = rng.uniform(228, 276)
        w, h, d = rng.uniform(3.5, 5.0), rng.uniform(5.0, 8.0), 1.2
        xf = rot_x(rng.uniform(-8, 8)).then(rot_y(a + 180.0 + rng.uniform(-15, 15))).then(translate(*on_ring(a, r)))
        box(pgr, -w / 2, w / 2, -0.5, h - w / 2, -d / 2, d / 2, xf, skip=("bottom", "top"))
        lathe(pgr, [(0.0, -d / 2), (w / 2, -d / 2), (w / 2, d / 2), (0.0, d / 2)], 12,
              rot_x(90).then(translate(0, h - w / 2, 0)).then(xf))
    full_bright(pk_glow)
    m.node("Ground", [(ground, pg)])
    m.node("Paths", [(flag, pf)])
    m.node("Fences", [(stone, ps), (iron, pi), (pillar, pp)])
    m.node("Pumpkins", [(pskin, pk_skin), (pstem, pk_stem), (pglow, pk_glow)])
    m.node("Graves", [(grave, pgr)])
    return m


# ----------------------------------------------------------------------------- sky

def sky():
    """A dome of radius 20 seen from inside (drawn at scale 80), coloured by its vertices,
    with stars and a moon."""
    m = Model()
    mat = m.material(Material("Sky", (1.0, 1.0, 1.0, 1.0), vertex_color=True, roughness=1.0))
    p = Part()
    stops = [(-90, (0.01, 0.01, 0.02)), (-6, (0.03, 0.02, 0.05)), (0, (0.26, 0.11, 0.32)),
             (8, (0.18, 0.08, 0.30)), (25, (0.08, 0.04, 0.18)), (60, (0.03, 0.02, 0.10)),
             (90, (0.02, 0.015, 0.07))]

    def sky_col(el):
        for (e0, c0), (e1, c1) in zip(stops, stops[1:]):
            if el <= e1:
                t = (el - e0) / (e1 - e0)
                return tuple(c0[k] + (c1[k] - c0[k]) * t for k in range(3))
        return stops[-1][1]
    els = [-90, -60, -30, -12, -6, -2, 0, 2, 4, 8, 14, 25, 40, 60, 75, 90]
    segs = 48
    rows = []
    for i in range(segs):
        az = 2 * math.pi * i / segs
        rows.append([(20 * math.cos(math.radians(e)) * math.sin(az), 20 * math.sin(math.radians(e)),
                      20 * math.cos(math.radians(e)) * math.cos(az)) for e in els])
    tmp = Part()
    grid(tmp, rows, wrap_u=True, flip=True)
    tmp.col = [sky_col(math.degrees(math.asin(max(-1.0, min(1.0, q[1] / 20.0))))) for q in tmp.pos]
    tmp.nrm = [v_scale(v_norm(q), -1.0) for q in tmp.pos]
    p.extend(tmp)

    def facing_quad(center_dir, radius, size, col, rot=0.0, shape=4, inner=None):
        """A small flat star-shaped or round patch facing the centre."""
        c = v_scale(center_dir, radius)
        n = v_scale(center_dir, -1.0)
        u = v_norm(v_cross((0, 1, 0), center_dir)) if abs(center_dir[1]) < 0.99 else (1.0, 0.0, 0.0)
        v = v_cross(center_dir, u)
        pts = []
        for k in range(shape * 2 if inner else shape):
            a = math.radians(rot + k * 360.0 / (shape * 2 if inner else shape))
            rr = size if (not inner or k % 2 == 0) else size * inner
            pts.append(v_add(c, v_add(v_scale(u, rr * math.cos(a)), v_scale(v, rr * math.sin(a)))))
        tris = [(len(pts), k, (k + 1) % len(pts)) for k in range(len(pts))]
        pos = pts + [c]
        cols = [col] * len(pts) + [col]
        tri_fixed = []
        for a_, b_, c_ in tris:
            nn = v_cross(v_sub(pos[b_], pos[a_]), v_sub(pos[c_], pos[a_]))
            tri_fixed.append((a_, b_, c_) if v_dot(nn, n) > 0 else (a_, c_, b_))
        p.add(pos, [n] * len(pos), tri_fixed, col=cols)

    rng = Rng(99)
    for k in range(420):
        az = rng.uniform(0, 2 * math.pi)
        el = math.asin(rng.uniform(0.06, 1.0))
        d = (math.cos(el) * math.sin(az), math.sin(el), math.cos(el) * math.cos(az))
        b = rng.uniform(0.55, 1.0)
        tint = rng.uniform()
        col = (b, b * (0.92 + 0.08 * tint), b * (0.8 + 0.2 * (1 - tint)))
        big = rng.uniform() < 0.08
        facing_quad(d, 19.6, rng.uniform(0.05, 0.08) * (2.2 if big else 1.0), col, rng.uniform(0, 90),
                    4, inner=0.3 if big else None)
    az, el = math.radians(220.0), math.radians(24.0)
    md = (math.cos(el) * math.sin(az), math.sin(el), math.cos(el) * math.cos(az))
    # halo rings and the moon, each layer well in front of the one behind it (depth precision
    # is coarse this far out)
    for k, (size, col) in enumerate([(2.1, (0.16, 0.12, 0.22)), (1.6, (0.30, 0.26, 0.28)),
                                     (1.2, (0.55, 0.50, 0.40)), (0.95, (1.0, 0.96, 0.78))]):
        facing_quad(md, 19.3 - 0.4 * k, size * (19.3 - 0.4 * k) / 19.3, col, 0.0, 24)
    m.node("Sky", [(mat, p)])
    return m


MODELS = {
    "Data/Model/Player/Bat_main/Bat_main.gltf": bat_main,
    "Data/Model/Player/Bat_left/Bat_left.gltf": lambda: bat_wing(-1),
    "Data/Model/Player/Bat_right/Bat_right.gltf": lambda: bat_wing(1),
    "Data/Model/Enemy/Ghost/Ghost.gltf": ghost,
    "Data/Model/Item/Candy/Candy.gltf": candy,
    "Data/Model/Stage/House/House.gltf": house,
    "Data/Model/Stage/Door/Door.gltf": door_leaf,
    "Data/Model/Stage/DrawStage/DrawStage.gltf": draw_stage,
    "Data/Model/Sky/Sky.gltf": sky,
}

COLLISION_MODELS = {
    "Data/Model/Stage/CollisionGround/CollisionGround.gltf": collision_ground,
    "Data/Model/Stage/CollisionWall/CollisionWall.gltf": collision_wall,
    "Data/Model/Stage/CollisionWall/EnemyCollisionWall.gltf": enemy_collision_wall,
    "Data/Model/Stage/CollisionWall/CollisionDoor.gltf": collision_door,
    "Data/Model/Stage/CollisionWall/CollisionHouse.gltf": collision_house,
}
