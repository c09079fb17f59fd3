"""Reads our glTF files back the way the game's loader sees them: positions and normals
with z negated, the second and third index of every triangle exchanged, one record per
node (its triangles merged over its primitives). Used by the tests and the preview."""
import json
import os
import struct

COMPONENT = {5120: ("b", 1), 5121: ("B", 1), 5122: ("h", 2), 5123: ("H", 2), 5125: ("I", 4), 5126: ("f", 4)}
WIDTH = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4}


class Node:
    def __init__(self, name):
        self.name = name
        self.positions, self.normals, self.uvs, self.colors, self.faces = [], [], [], [], []
        self.face_material = []


def load(path):
    with open(path, "r", encoding="utf-8") as f:
        doc = json.load(f)
    base = os.path.dirname(path)
    buffers = []
    for b in doc["buffers"]:
        with open(os.path.join(base, b["uri"]), "rb") as f:
            data = f.read()
        if len(data) != b["byteLength"]:
            raise ValueError("buffer size differs from byteLength")
        buffers.append(data)

    def read(index):
        acc = doc["accessors"][index]
        view = doc["bufferViews"][acc["bufferView"]]
        if "byteStride" in view:
            raise ValueError("strided buffer views are not used")
        fmt, size = COMPONENT[acc["componentType"]]
        width = WIDTH[acc["type"]]
        start = view.get("byteOffset", 0) + acc.get("byteOffset", 0)
        count = acc["count"] * width
        end = start + count * size
        if end > view.get("byteOffset", 0) + view["byteLength"] or end > len(buffers[view["buffer"]]):
            raise ValueError("accessor reads beyond its view")
        vals = struct.unpack("<%d%s" % (count, fmt), buffers[view["buffer"]][start:end])
        return [vals[k:k + width] for k in range(0, count, width)] if width > 1 else list(vals)

    nodes = []
    for n in doc["nodes"]:
        node = Node(n.get("name", ""))
        node.has_transform = any(k in n for k in ("matrix", "translation", "rotation", "scale"))
        if "mesh" in n:
            for prim in doc["meshes"][n["mesh"]]["primitives"]:
                if prim.get("mode", 4) != 4:
                    continue
                base_index = len(node.positions)
                pos = read(prim["attributes"]["POSITION"])
                node.positions += [(p[0], p[1], -p[2]) for p in pos]
                if "NORMAL" in prim["attributes"]:
                    node.normals += [(p[0], p[1], -p[2]) for p in read(prim["attributes"]["NORMAL"])]
                if "TEXCOORD_0" in prim["attributes"]:
                    node.uvs += read(prim["attributes"]["TEXCOORD_0"])
                if "COLOR_0" in prim["attributes"]:
                    node.colors += [tuple(c[:3]) for c in read(prim["attributes"]["COLOR_0"])]
                else:
                    node.colors += [(1.0, 1.0, 1.0)] * len(pos)
                idx = read(prim["indices"])
                for k in range(0, len(idx) - len(idx) % 3, 3):
                    node.faces.append((base_index + idx[k], base_index + idx[k + 2], base_index + idx[k + 1]))
                    node.face_material.append(prim.get("material", 0))
        nodes.append(node)
    return doc, nodes


# ----------------------------------------------------------------------------- ray queries

def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def ray_triangle(o, d, v0, v1, v2):
    """Distance along d to the triangle (either facing), or None."""
    e1, e2 = _sub(v1, v0), _sub(v2, v0)
    p = _cross(d, e2)
    det = _dot(e1, p)
    if abs(det) < 1e-12:
        return None
    s = _sub(o, v0)
    u = _dot(s, p) / det
    if u < 0.0 or u > 1.0:
        return None
    q = _cross(s, e1)
    v = _dot(d, q) / det
    if v < 0.0 or u + v > 1.0:
        return None
    t = _dot(e2, q) / det
    return t if t >= 0.0 else None


def place(point, world):
    """world: function mapping a local point to world space (rigid placements)."""
    return world(point) if world else point


def ray_nearest(nodes, o, d, world=None):
    """Nearest hit over all nodes: (distance, unit normal) or None. world maps local to
    world positions (rigid)."""
    best = None
    for node in nodes:
        pts = [place(p, world) for p in node.positions]
        for a, b, c in node.faces:
            t = ray_triangle(o, d, pts[a], pts[b], pts[c])
            if t is not None and (best is None or t < best[0]):
                n = _cross(_sub(pts[b], pts[a]), _sub(pts[c], pts[a]))
                l = _dot(n, n) ** 0.5
                best = (t, (n[0] / l, n[1] / l, n[2] / l))
    return best


def hit_wall(nodes, o, d, radius, world=None):
    """The sphere push-out along the hit normal: push vector or None (no push)."""
    hit = ray_nearest(nodes, o, d, world)
    if hit is None:
        return None
    dist, n = hit
    c = -_dot(d, n)
    if c == 0.0:
        return None
    limit = radius / c
    if limit < dist:
        return None
    k = (limit - dist) * c
    return (n[0] * k, n[1] * k, n[2] * k)
