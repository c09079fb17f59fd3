#!/usr/bin/env python3
"""Renders a quick software view of one of our glTF models, for looking at the
generated geometry without the game: flat z-buffered triangles, coloured like the game's
lit shader (ambient part plus the emissive ramp).

Usage: preview.py <model.gltf> <out.png> eye_x eye_y eye_z target_x target_y target_z [width height]
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import gltfread  # noqa: E402
import pngio     # noqa: E402


def render(path, eye, target, w=480, h=270, bg=(0.0, 0.0, 0.35), world=None, canvas=None):
    doc, nodes = gltfread.load(path)
    mats = doc.get("materials", [{}])
    zf = [math.sqrt(sum((target[k] - eye[k]) ** 2 for k in range(3)))]
    fz = [(target[k] - eye[k]) / zf[0] for k in range(3)]
    up = (0.0, 1.0, 0.0)
    fx = gltfread._cross(up, fz)
    l = math.sqrt(gltfread._dot(fx, fx))
    fx = (fx[0] / l, fx[1] / l, fx[2] / l)
    fy = gltfread._cross(fz, fx)
    s = 1.0 / math.tan(math.radians(30))
    aspect = w / float(h)
    if canvas is None:
        color = [bg] * (w * h)
        depth = [1e30] * (w * h)
    else:
        color, depth = canvas
    for node in nodes:
        for fi, (a, b, c) in enumerate(node.faces):
            pts = [node.positions[i] for i in (a, b, c)]
            if world:
                pts = [world(p) for p in pts]
            mat = mats[node.face_material[fi]] if node.face_material[fi] < len(mats) else {}
            pbr = mat.get("pbrMetallicRoughness", {})
            base = pbr.get("baseColorFactor", [1, 1, 1, 1])
            emis = mat.get("emissiveFactor", [0, 0, 0])
            if node.uvs and "emissiveTexture" in mat and mat["emissiveTexture"]["index"] == 0 and doc["images"][0]["uri"] == "shade.png":
                u = sum(node.uvs[i][0] for i in (a, b, c)) / 3.0
                ramp = 0.28 + 0.72 * u
            else:
                ramp = 0.6
            vc = [sum(node.colors[i][k] for i in (a, b, c)) / 3.0 for k in range(3)]
            if mat.get("name") == "Sky":
                col = tuple(base[k] * vc[k] for k in range(3))
            else:
                # ambient 0.3, the scene's light travelling straight up (so it lights faces
                # that look down), and the emission through the brightness ramp
                if node.normals:
                    ny = sum(node.normals[i][1] for i in (a, b, c)) / 3.0
                else:
                    ny = 0.0
                diffuse = 3.0 / math.pi * max(0.0, -ny)
                col = tuple(base[k] * vc[k] * (0.3 + diffuse) + emis[k] * ramp for k in range(3))
            vs = []
            for p in pts:
                d = (p[0] - eye[0], p[1] - eye[1], p[2] - eye[2])
                vx, vy, vz = gltfread._dot(d, fx), gltfread._dot(d, fy), gltfread._dot(d, fz)
                if vz < 0.05:
                    break
                vs.append(((vx * s / aspect / vz * 0.5 + 0.5) * w, (0.5 - vy * s / vz * 0.5) * h, vz))
            if len(vs) < 3:
                continue
            (x0, y0, z0), (x1, y1, z1), (x2, y2, z2) = vs
            area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)
            if area == 0:
                continue
            minx, maxx = max(0, int(min(x0, x1, x2))), min(w - 1, int(max(x0, x1, x2)) + 1)
            miny, maxy = max(0, int(min(y0, y1, y2))), min(h - 1, int(max(y0, y1, y2)) + 1)
            for py in range(miny, maxy + 1):
                for px in range(minx, maxx + 1):
                    qx, qy = px + 0.5, py + 0.5
                    w0 = ((x1 - qx) * (y2 - qy) - (x2 - qx) * (y1 - qy)) / area
                    w1 = ((x2 - qx) * (y0 - qy) - (x0 - qx) * (y2 - qy)) / area
                    w2 = 1.0 - w0 - w1
                    if w0 < 0 or w1 < 0 or w2 < 0:
                        continue
                    z = 1.0 / (w0 / z0 + w1 / z1 + w2 / z2)
                    i = py * w + px
                    if z < depth[i]:
                        depth[i] = z
                        color[i] = col
    return color, depth


def save(path, canvas, w, h):
    color = canvas[0]
    out = bytearray()
    for c in color:
        out += bytes(int(max(0.0, min(1.0, v)) * 255 + 0.5) for v in c) + b"\xff"
    with open(path, "wb") as f:
        f.write(pngio.encode_png(w, h, bytes(out)))


if __name__ == "__main__":
    a = sys.argv
    w, h = (int(a[9]), int(a[10])) if len(a) > 10 else (480, 270)
    cv = render(a[1], tuple(map(float, a[3:6])), tuple(map(float, a[6:9])), w, h)
    save(a[2], cv, w, h)
