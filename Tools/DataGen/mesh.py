"""Triangle meshes built in the game's own frame (y up, +z forward, left-handed), and
their export as glTF 2.0 files.

Convention while building: the front side of a triangle (v0, v1, v2) is the side that
(v1 - v0) x (v2 - v0) points to; that is also the side from which the game's collision
queries take a triangle's normal. On export the z axis is mirrored and the second and
third index of every triangle are exchanged, which is exactly undone when the game loads
the file, so the file itself is an ordinary right-handed glTF with counter-clockwise front
faces.
"""
import json
import math
import os
import struct

LIGHT = None  # set below


def v_add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def v_sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def v_scale(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def v_dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def v_cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def v_norm(a):
    l = math.sqrt(v_dot(a, a))
    return (0.0, 0.0, 0.0) if l == 0.0 else (a[0] / l, a[1] / l, a[2] / l)


LIGHT = v_norm((-0.35, 0.85, -0.40))


class Xf:
    """Affine transform p -> M p + t (3x3 M as rows)."""

    def __init__(self, m=((1, 0, 0), (0, 1, 0), (0, 0, 1)), t=(0, 0, 0)):
        self.m = tuple(tuple(float(c) for c in r) for r in m)
        self.t = tuple(float(c) for c in t)

    def then(self, other):
        """This transform followed by another."""
        a, b = other.m, self.m
        m = tuple(tuple(sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)) for i in range(3))
        return Xf(m, other.point(self.t))

    def point(self, p):
        m = self.m
        return (m[0][0] * p[0] + m[0][1] * p[1] + m[0][2] * p[2] + self.t[0],
                m[1][0] * p[0] + m[1][1] * p[1] + m[1][2] * p[2] + self.t[1],
                m[2][0] * p[0] + m[2][1] * p[1] + m[2][2] * p[2] + self.t[2])

    def det(self):
        m = self.m
        return (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
                - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
                + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]))

    def normal(self, n):
        m = self.m
        c = ((m[1][1] * m[2][2] - m[1][2] * m[2][1], m[1][2] * m[2][0] - m[1][0] * m[2][2], m[1][0] * m[2][1] - m[1][1] * m[2][0]),
             (m[0][2] * m[2][1] - m[0][1] * m[2][2], m[0][0] * m[2][2] - m[0][2] * m[2][0], m[0][1] * m[2][0] - m[0][0] * m[2][1]),
             (m[0][1] * m[1][2] - m[0][2] * m[1][1], m[0][2] * m[1][0] - m[0][0] * m[1][2], m[0][0] * m[1][1] - m[0][1] * m[1][0]))
        # cofactor matrix: det * inverse transpose; the sign keeps the direction
        s = 1.0 if self.det() >= 0 else -1.0
        r = (c[0][0] * n[0] + c[0][1] * n[1] + c[0][2] * n[2],
             c[1][0] * n[0] + c[1][1] * n[1] + c[1][2] * n[2],
             c[2][0] * n[0] + c[2][1] * n[1] + c[2][2] * n[2])
        return v_norm(v_scale(r, s))


def translate(x, y, z):
    return Xf(t=(x, y, z))


def scale(sx, sy=None, sz=None):
    sy = sx if sy is None else sy
    sz = sx if sz is None else sz
    return Xf(((sx, 0, 0), (0, sy, 0), (0, 0, sz)))


def rot_y(deg):
    """Turns +z toward +x for a positive angle (the game's RotationY)."""
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return Xf(((c, 0, s), (0, 1, 0), (-s, 0, c)))


def rot_x(deg):
    """Turns +y toward +z for a positive angle (the game's RotationX)."""
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return Xf(((1, 0, 0), (0, c, -s), (0, s, c)))


def rot_z(deg):
    """Turns +x toward +y for a positive angle."""
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return Xf(((c, -s, 0), (s, c, 0), (0, 0, 1)))


IDENTITY = Xf()


class Part:
    """Vertices and triangles of one material."""

    def __init__(self):
        self.pos, self.nrm, self.uv, self.col, self.tri = [], [], [], [], []

    def add(self, pos, nrm, tris, xf=IDENTITY, uv=None, col=None):
        base = len(self.pos)
        flip = xf.det() < 0
        for k, p in enumerate(pos):
            self.pos.append(xf.point(p))
            self.nrm.append(xf.normal(nrm[k]))
            self.uv.append(uv[k] if uv is not None else None)
            self.col.append(col[k] if col is not None else None)
        for a, b, c in tris:
            self.tri.append((base + a, base + c, base + b) if flip else (base + a, base + b, base + c))

    def add_flat(self, polys, xf=IDENTITY, col=None):
        """Flat-shaded convex polygons (each a list of points, front side by the winding rule)."""
        for poly in polys:
            n = v_norm(v_cross(v_sub(poly[1], poly[0]), v_sub(poly[2], poly[0])))
            if n == (0.0, 0.0, 0.0) and len(poly) > 3:
                n = v_norm(v_cross(v_sub(poly[2], poly[0]), v_sub(poly[3], poly[0])))
            tris = [(0, k, k + 1) for k in range(1, len(poly) - 1)]
            self.add(poly, [n] * len(poly), tris, xf, col=[col] * len(poly) if col else None)

    def extend(self, other, xf=IDENTITY):
        self.add(other.pos, other.nrm, [t for t in other.tri], xf,
                 uv=other.uv if any(u is not None for u in other.uv) else None,
                 col=other.col if any(c is not None for c in other.col) else None)


def grid(part, rows, wrap_u=False, xf=IDENTITY, smooth=True, col=None, flip=False):
    """A surface from rows[i][j]: i runs across (u), j along (v); front = du x dv (or the
    back when flip). Coinciding points (poles, seams) become one vertex and the triangles
    that collapse are dropped, so closed shapes come out as closed indexed meshes.
    Normals are the averages of the adjacent face normals (smooth) or per face."""
    nu, nv = len(rows), len(rows[0])
    cu = nu if wrap_u else nu - 1
    pos, index, remap = [], {}, {}
    for i in range(nu):
        for j in range(nv):
            p = rows[i][j]
            key = (round(p[0], 6), round(p[1], 6), round(p[2], 6))
            if key not in index:
                index[key] = len(pos)
                pos.append(p)
            remap[(i, j)] = index[key]
    tris = []
    for i in range(cu):
        for j in range(nv - 1):
            a, b = remap[(i, j)], remap[((i + 1) % nu, j)]
            c, d = remap[(i, j + 1)], remap[((i + 1) % nu, j + 1)]
            for t in ((a, b, c), (b, d, c)):
                if len(set(t)) == 3:
                    tris.append((t[0], t[2], t[1]) if flip else t)
    if not smooth:
        part.add_flat([[pos[a], pos[b], pos[c]] for a, b, c in tris], xf, col)
        return
    acc = [(0.0, 0.0, 0.0)] * len(pos)
    for a, b, c in tris:
        n = v_cross(v_sub(pos[b], pos[a]), v_sub(pos[c], pos[a]))
        for k in (a, b, c):
            acc[k] = v_add(acc[k], n)
    nrm = [v_norm(n) for n in acc]
    part.add(pos, nrm, tris, xf, col=[col] * len(pos) if col else None)


def lathe(part, profile, segments, xf=IDENTITY, radial=None, smooth=True, col=None, flip=False):
    """Surface of revolution about y; profile = [(radius, y), ...] from bottom to top.
    Angle 0 lies on +z and grows toward +x. radial(phi, y) optionally scales the radius."""
    rows = []
    for i in range(segments):
        phi = 2.0 * math.pi * i / segments
        s, c = math.sin(phi), math.cos(phi)
        col_pts = []
        for r, y in profile:
            k = radial(phi, y) if radial else 1.0
            col_pts.append((r * k * s, y, r * k * c))
        rows.append(col_pts)
    grid(part, rows, wrap_u=True, xf=xf, smooth=smooth, col=col, flip=flip)


def ellipsoid(part, center, radii, segments=16, rings=10, xf=IDENTITY):
    prof = []
    for j in range(rings + 1):
        t = math.pi * j / rings
        prof.append((math.sin(t), -math.cos(t)))
    lathe(part, prof, segments, scale(radii[0], radii[1], radii[2]).then(translate(*center)).then(xf))


def box(part, x0, x1, y0, y1, z0, z1, xf=IDENTITY, skip=(), col=None):
    """Axis-aligned box with outward faces; skip holds face names to leave out."""
    P = lambda x, y, z: (x, y, z)
    faces = {
        "top": [P(x0, y1, z0), P(x0, y1, z1), P(x1, y1, z1), P(x1, y1, z0)],
        "bottom": [P(x0, y0, z0), P(x1, y0, z0), P(x1, y0, z1), P(x0, y0, z1)],
        "front": [P(x0, y0, z1), P(x1, y0, z1), P(x1, y1, z1), P(x0, y1, z1)],
        "back": [P(x1, y0, z0), P(x0, y0, z0), P(x0, y1, z0), P(x1, y1, z0)],
        "right": [P(x1, y0, z1), P(x1, y0, z0), P(x1, y1, z0), P(x1, y1, z1)],
        "left": [P(x0, y0, z0), P(x0, y0, z1), P(x0, y1, z1), P(x0, y1, z0)],
    }
    part.add_flat([f for name, f in faces.items() if name not in skip], xf, col)


def cone(part, base_center, radius, height, segments=8, xf=IDENTITY, cap=True):
    cx, cy, cz = base_center
    prof = [(radius, 0.0), (0.0, height)]
    if cap:
        prof = [(0.0, 0.0)] + prof
    lathe(part, prof, segments, translate(cx, cy, cz).then(xf), smooth=False)


def prism(part, outline, y0, y1, xf=IDENTITY, smooth_sides=False, col=None):
    """Closed vertical prism over a convex outline given as (x, z) points in either order."""
    n = len(outline)
    # Orientation: make the outline counter-clockwise when looking down -y onto (x, z)
    area = sum(outline[k][0] * outline[(k + 1) % n][1] - outline[(k + 1) % n][0] * outline[k][1] for k in range(n))
    pts = outline if area < 0 else list(reversed(outline))
    top = [(p[0], y1, p[1]) for p in pts]
    bottom = [(p[0], y0, p[1]) for p in reversed(pts)]
    sides = []
    for k in range(n):
        a, b = pts[k], pts[(k + 1) % n]
        sides.append([(a[0], y0, a[1]), (b[0], y0, b[1]), (b[0], y1, b[1]), (a[0], y1, a[1])])
    part.add_flat([top, bottom] + sides, xf, col)


# ----------------------------------------------------------------------------- glTF export

class Material:
    def __init__(self, name, base, emissive=None, texture=None, emissive_texture=None,
                 blend=False, double=False, roughness=0.85, vertex_color=False):
        self.name, self.base, self.emissive = name, base, emissive
        self.texture, self.emissive_texture = texture, emissive_texture
        self.blend, self.double, self.roughness = blend, double, roughness
        self.vertex_color = vertex_color


class Model:
    def __init__(self):
        self.materials = []
        self.nodes = []   # (name, [(material or None, Part)])

    def material(self, mat):
        self.materials.append(mat)
        return mat

    def node(self, name, prims):
        self.nodes.append((name, prims))


def shade_u(n):
    t = 0.5 + 0.5 * v_dot(n, LIGHT)
    return 0.02 + 0.96 * max(0.0, min(1.0, t))


def _f32(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


def write_gltf(model, path, bin_name, plain=False):
    """Write model as path (.gltf) plus bin_name beside it. plain = positions only."""
    blob = bytearray()
    views, accessors = [], []

    def add_view(data, target):
        while len(blob) % 4:
            blob.append(0)
        views.append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(data), "target": target})
        blob.extend(data)
        return len(views) - 1

    def add_accessor(view, ctype, count, atype, mn=None, mx=None):
        acc = {"bufferView": view, "componentType": ctype, "count": count, "type": atype}
        if mn is not None:
            acc["min"], acc["max"] = mn, mx
        accessors.append(acc)
        return len(accessors) - 1

    mats = [m for m in model.materials]
    mat_index = {id(m): k for k, m in enumerate(mats)}
    images, textures = [], []

    def tex_index(name):
        if name not in images:
            images.append(name)
            textures.append({"source": len(images) - 1})
        return images.index(name)

    meshes, nodes = [], []
    for name, prims in model.nodes:
        gprims = []
        for mat, part in prims:
            if not part.tri:
                continue
            # export: mirror z, keep normals consistent, swap two indices per triangle
            pos = [(_f32(p[0]), _f32(p[1]), _f32(-p[2])) for p in part.pos]
            data = b"".join(struct.pack("<3f", *p) for p in pos)
            mn = [min(p[k] for p in pos) for k in range(3)]
            mx = [max(p[k] for p in pos) for k in range(3)]
            attrs = {"POSITION": add_accessor(add_view(data, 34962), 5126, len(pos), "VEC3", mn, mx)}
            if not plain:
                nd = b"".join(struct.pack("<3f", n[0], n[1], -n[2]) for n in part.nrm)
                attrs["NORMAL"] = add_accessor(add_view(nd, 34962), 5126, len(pos), "VEC3")
                uvs = []
                for k, n in enumerate(part.nrm):
                    uv = part.uv[k]
                    uvs.append(uv if uv is not None else (shade_u(n), 0.5))
                ud = b"".join(struct.pack("<2f", *u) for u in uvs)
                attrs["TEXCOORD_0"] = add_accessor(add_view(ud, 34962), 5126, len(pos), "VEC2")
                if mat is not None and mat.vertex_color:
                    cd = b"".join(struct.pack("<3f", *(c if c is not None else (1.0, 1.0, 1.0))) for c in part.col)
                    attrs["COLOR_0"] = add_accessor(add_view(cd, 34962), 5126, len(pos), "VEC3")
            flat = []
            for a, b, c in part.tri:
                flat.extend((a, c, b))
            if len(pos) < 65536:
                idata, ctype = struct.pack("<%dH" % len(flat), *flat), 5123
            else:
                idata, ctype = struct.pack("<%dI" % len(flat), *flat), 5125
            prim = {"attributes": attrs,
                    "indices": add_accessor(add_view(idata, 34963), ctype, len(flat), "SCALAR"),
                    "mode": 4}
            if mat is not None:
                prim["material"] = mat_index[id(mat)]
            gprims.append(prim)
        meshes.append({"name": name, "primitives": gprims})
        nodes.append({"name": name, "mesh": len(meshes) - 1})

    gmats = []
    for m in mats:
        pbr = {"baseColorFactor": [round(c, 4) for c in m.base], "metallicFactor": 0.0,
               "roughnessFactor": m.roughness}
        g = {"name": m.name, "pbrMetallicRoughness": pbr}
        if m.texture:
            pbr["baseColorTexture"] = {"index": tex_index(m.texture)}
        if m.emissive is not None:
            g["emissiveFactor"] = [round(c, 4) for c in m.emissive]
            if m.emissive_texture:
                g["emissiveTexture"] = {"index": tex_index(m.emissive_texture)}
        if m.blend:
            g["alphaMode"] = "BLEND"
        if m.double:
            g["doubleSided"] = True
        gmats.append(g)

    doc = {"asset": {"version": "2.0", "generator": "PumpkinPatrol DataGen"},
           "scene": 0,
           "scenes": [{"nodes": list(range(len(nodes)))}],
           "nodes": nodes, "meshes": meshes}
    if gmats:
        doc["materials"] = gmats
    if images:
        doc["textures"] = textures
        doc["images"] = [{"uri": u} for u in images]
    doc["accessors"] = accessors
    doc["bufferViews"] = views
    doc["buffers"] = [{"uri": bin_name, "byteLength": len(blob)}]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(json.dumps(doc, indent=1))
        f.write("\n")
    with open(os.path.join(os.path.dirname(path), bin_name), "wb") as f:
        f.write(bytes(blob))
    return images


def _area2(pts):
    n = len(pts)
    return sum(pts[k][0] * pts[(k + 1) % n][1] - pts[(k + 1) % n][0] * pts[k][1] for k in range(n))


def triangulate(poly):
    """Ear clipping of a simple 2D polygon; returns index triples, counter-clockwise."""
    idx = list(range(len(poly)))
    if _area2(poly) < 0:
        idx.reverse()
    out = []

    def inside(p, a, b, c):
        d1 = (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0])
        d2 = (c[0] - b[0]) * (p[1] - b[1]) - (c[1] - b[1]) * (p[0] - b[0])
        d3 = (a[0] - c[0]) * (p[1] - c[1]) - (a[1] - c[1]) * (p[0] - c[0])
        return d1 >= 0 and d2 >= 0 and d3 >= 0
    guard = 0
    while len(idx) > 3 and guard < 10000:
        guard += 1
        n = len(idx)
        for k in range(n):
            ia, ib, ic = idx[k - 1], idx[k], idx[(k + 1) % n]
            a, b, c = poly[ia], poly[ib], poly[ic]
            if (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]) <= 1e-12:
                continue
            if any(inside(poly[j], a, b, c) for j in idx if j not in (ia, ib, ic)):
                continue
            out.append((ia, ib, ic))
            idx.pop(k)
            break
        else:
            break
    if len(idx) == 3:
        out.append(tuple(idx))
    return out
