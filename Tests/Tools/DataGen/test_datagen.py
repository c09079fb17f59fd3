#!/usr/bin/env python3
"""Checks of the generated asset tree: the committed Data/ equals a fresh generation, every
file the program asks for exists, and the models, pictures and sounds have the shapes,
sizes and formats that the game relies on."""
import math
import os
import struct
import sys
import tempfile
import unittest
import wave

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "Tools", "DataGen"))

import generate  # noqa: E402
import gltfread  # noqa: E402
import pngio     # noqa: E402

DATA = os.path.join(ROOT, "Data")

MODELS = [
    "Data/Model/Player/Bat_main/Bat_main.gltf",
    "Data/Model/Player/Bat_left/Bat_left.gltf",
    "Data/Model/Player/Bat_right/Bat_right.gltf",
    "Data/Model/Enemy/Ghost/Ghost.gltf",
    "Data/Model/Item/Candy/Candy.gltf",
    "Data/Model/Stage/House/House.gltf",
    "Data/Model/Stage/Door/Door.gltf",
    "Data/Model/Stage/DrawStage/DrawStage.gltf",
    "Data/Model/Sky/Sky.gltf",
    "Data/Model/Stage/CollisionGround/CollisionGround.gltf",
    "Data/Model/Stage/CollisionWall/CollisionWall.gltf",
    "Data/Model/Stage/CollisionWall/EnemyCollisionWall.gltf",
    "Data/Model/Stage/CollisionWall/CollisionDoor.gltf",
    "Data/Model/Stage/CollisionWall/CollisionHouse.gltf",
]
PICTURES = [
    "Data/Texture/Black.png",
    "Data/Texture/Title/Title Ilust.png",
    "Data/Texture/Title/ClicktoStart.png",
    "Data/Texture/ResultScene/ResultScene.png",
    "Data/Texture/ResultScene/ClicktoTitle.png",
    "Data/Texture/ResultScene/GameClear.png",
    "Data/Texture/ResultScene/GameOver.png",
    "Data/Texture/GameScene/houseIcon.png",
    "Data/Texture/GameScene/HPGageFrame.png",
    "Data/Texture/GameScene/HPGage.png",
    "Data/Texture/GameScene/candyIcon.png",
    "Data/Texture/GameScene/clock.png",
    "Data/Texture/GameScene/secondHand.png",
    "Data/Texture/GameScene/Arrow.png",
    "Data/Texture/GameScene/gourdfestNum.png",
    "Data/Texture/GameScene/Attack.png",
    "Data/Texture/GameScene/BodyAttackParticle.png",
    "Data/Texture/GameScene/ItemCatch.png",
    "Data/Texture/GameScene/Smoke.png",
]
SOUNDS = [
    "Data/Sound/titleBGM.wav", "Data/Sound/gameBGM.wav", "Data/Sound/resultBGM.wav",
    "Data/Sound/sceneChange.wav", "Data/Sound/clockSecond.wav", "Data/Sound/gameClear.wav",
    "Data/Sound/gameOver.wav", "Data/Sound/doorBreak.wav", "Data/Sound/enemyWalk.wav",
    "Data/Sound/enemyJump.wav", "Data/Sound/enemyAttack.wav", "Data/Sound/bodyAttackHit.wav",
    "Data/Sound/itemDrop.wav", "Data/Sound/itemPick.wav", "Data/Sound/ultraSound.wav",
    "Data/Sound/bodyAttackChage.wav", "Data/Sound/bodyAttackChageFull.wav", "Data/Sound/bodyAttack.wav",
]
SOUNDS_3D = ["Data/Sound/itemDrop.wav", "Data/Sound/enemyWalk.wav", "Data/Sound/enemyJump.wav",
             "Data/Sound/enemyAttack.wav", "Data/Sound/doorBreak.wav"]
MUSIC = ["Data/Sound/titleBGM.wav", "Data/Sound/gameBGM.wav", "Data/Sound/resultBGM.wav"]
LOOPS = MUSIC + ["Data/Sound/clockSecond.wav", "Data/Sound/enemyWalk.wav", "Data/Sound/bodyAttackChage.wav"]


def path(rel):
    return os.path.join(ROOT, rel)


def load_nodes(rel):
    return gltfread.load(path(rel))[1]


def all_points(nodes):
    return [p for n in nodes for p in n.positions]


def ring(angle_deg, r, y):
    a = math.radians(angle_deg)
    return (r * math.sin(a), y, r * math.cos(a))


def door_world(k):
    """Door k's closed placement: Trans(0, 0, 212) x RotY(90k), applied to local points."""
    a = math.radians(90.0 * k)
    c, s = math.cos(a), math.sin(a)

    def f(p):
        x, y, z = p[0], p[1], p[2] + 212.0
        return (x * c + z * s, y, -x * s + z * c)
    return f


def read_png(rel):
    with open(path(rel), "rb") as f:
        return pngio.decode_png(f.read())


def alpha_at(img, x, y):
    w, h, px = img
    return px[4 * (y * w + x) + 3]


class FreshGeneration(unittest.TestCase):
    def test_committed_tree_equals_a_fresh_generation(self):
        with tempfile.TemporaryDirectory() as tmp:
            generate.generate(tmp, log=lambda s: None)
            fresh = sorted(os.path.relpath(os.path.join(d, f), tmp)
                           for d, _, fs in os.walk(os.path.join(tmp, "Data")) for f in fs)
            committed = sorted(os.path.relpath(os.path.join(d, f), ROOT)
                               for d, _, fs in os.walk(DATA) for f in fs)
            self.assertEqual(fresh, committed)
            for rel in fresh:
                with open(os.path.join(tmp, rel), "rb") as a, open(os.path.join(ROOT, rel), "rb") as b:
                    self.assertTrue(a.read() == b.read(), rel + " differs from a fresh generation")

    def test_tree_stays_small(self):
        total = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(DATA) for f in fs)
        self.assertLess(total, 6 * 1024 * 1024)


class Paths(unittest.TestCase):
    def test_every_path_the_program_loads_exists(self):
        for rel in MODELS + PICTURES + SOUNDS:
            self.assertTrue(os.path.isfile(path(rel)), rel)

    def test_side_files_of_every_model_exist(self):
        for rel in MODELS:
            doc, _ = gltfread.load(path(rel))
            for img in doc.get("images", []):
                side = os.path.join(os.path.dirname(path(rel)), img["uri"])
                self.assertTrue(os.path.isfile(side), rel + " needs " + img["uri"])
                with open(side, "rb") as f:
                    pngio.decode_png(f.read())


class GltfForm(unittest.TestCase):
    def test_models_are_flat_indexed_triangle_lists(self):
        for rel in MODELS:
            doc, nodes = gltfread.load(path(rel))
            self.assertEqual(doc["asset"]["version"], "2.0")
            self.assertEqual(doc["scenes"][0]["nodes"], list(range(len(doc["nodes"]))))
            for n in doc["nodes"]:
                self.assertNotIn("children", n, rel)
                for key in ("matrix", "translation", "rotation", "scale"):
                    self.assertNotIn(key, n, rel)
            for mesh in doc["meshes"]:
                for prim in mesh["primitives"]:
                    self.assertEqual(prim.get("mode", 4), 4)
                    self.assertIn("indices", prim)
                    for name, acc in prim["attributes"].items():
                        self.assertEqual(doc["accessors"][acc]["componentType"], 5126, rel + " " + name)
            for n in nodes:
                self.assertGreater(len(n.faces), 0, rel)
                for f in n.faces:
                    self.assertTrue(all(0 <= i < len(n.positions) for i in f), rel)

    def test_position_bounds_match_the_data(self):
        for rel in MODELS:
            doc, _ = gltfread.load(path(rel))
            for mesh in doc["meshes"]:
                for prim in mesh["primitives"]:
                    acc = doc["accessors"][prim["attributes"]["POSITION"]]
                    view = doc["bufferViews"][acc["bufferView"]]
                    with open(os.path.join(os.path.dirname(path(rel)), doc["buffers"][0]["uri"]), "rb") as f:
                        f.seek(view["byteOffset"])
                        vals = struct.unpack("<%df" % (3 * acc["count"]), f.read(12 * acc["count"]))
                    for k in range(3):
                        comp = vals[k::3]
                        self.assertEqual(acc["min"][k], min(comp))
                        self.assertEqual(acc["max"][k], max(comp))

    def test_normals_are_unit_length(self):
        for rel in MODELS:
            for n in load_nodes(rel):
                for v in n.normals:
                    self.assertAlmostEqual(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1.0, delta=1e-4, msg=rel)

    def test_lit_materials_are_not_metallic(self):
        for rel in MODELS:
            doc, _ = gltfread.load(path(rel))
            for m in doc.get("materials", []):
                self.assertEqual(m["pbrMetallicRoughness"]["metallicFactor"], 0.0, rel)


class Stage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.ground = load_nodes("Data/Model/Stage/CollisionGround/CollisionGround.gltf")
        cls.wall = load_nodes("Data/Model/Stage/CollisionWall/CollisionWall.gltf")
        cls.enemy_wall = load_nodes("Data/Model/Stage/CollisionWall/EnemyCollisionWall.gltf")
        cls.door = load_nodes("Data/Model/Stage/CollisionWall/CollisionDoor.gltf")

    def test_ground_is_met_at_height_zero_far_beyond_the_spawn_ring(self):
        for r in (0.0, 60.0, 212.0, 300.0, 330.0, 500.0):
            for a in range(0, 360, 30):
                o = ring(a + 7, r, 35.0)
                hit = gltfread.ray_nearest(self.ground, o, (0.0, -1.0, 0.0))
                self.assertIsNotNone(hit, (r, a))
                self.assertAlmostEqual(hit[0], 35.0, places=3)
                self.assertGreater(hit[1][1], 0.99)   # faces up

    def test_wall_pushes_the_bat_back_from_inside(self):
        for a in (20, 45, 70, 135, 200, 315):
            for y in (3.0, 20.0, 40.0):
                o = ring(a, 208.0, y)
                d = ring(a, 1.0, 0.0)
                push = gltfread.hit_wall(self.wall, o, d, 3.0)
                self.assertIsNotNone(push, (a, y))
                self.assertLess(push[0] * d[0] + push[2] * d[2], 0.0)   # toward the centre
                self.assertAlmostEqual(math.hypot(push[0], push[2]), 1.0, delta=0.1)   # 3 - (210 - 208), chords

    def test_wall_does_not_push_far_from_it_or_in_a_door_gap(self):
        self.assertIsNone(gltfread.hit_wall(self.wall, ring(45, 190.0, 20.0), ring(45, 1.0, 0.0), 3.0))
        for k in range(4):
            for side in (-15.0, 0.0, 15.0):
                o = door_world(k)((side, 20.0, -4.0))
                d = ring(90.0 * k, 1.0, 0.0)
                self.assertIsNone(gltfread.hit_wall(self.wall, o, d, 3.0), (k, side))

    def test_wall_pushes_outward_from_outside(self):
        push = gltfread.hit_wall(self.wall, ring(45, 216.0, 20.0), ring(45, -1.0, 0.0), 3.0)
        self.assertIsNotNone(push)
        self.assertGreater(push[0] * ring(45, 1.0, 0)[0] + push[2] * ring(45, 1.0, 0)[2], 0.0)

    def test_bat_start_is_free(self):
        for a in range(0, 360, 45):
            d = ring(a, 1.0, 0.0)
            self.assertIsNone(gltfread.hit_wall(self.wall, (0.0, 30.0, 60.0), d, 3.0), a)

    def test_closed_door_blocks_both_ways(self):
        for k in range(4):
            world = door_world(k)
            out = ring(90.0 * k, 1.0, 0.0)
            for y in (2.0, 20.0, 40.0):
                for side in (-20.0, 0.0, 20.0):
                    o = world((side, y, -3.0))
                    push = gltfread.hit_wall(self.door, o, out, 3.0, world)
                    self.assertIsNotNone(push, (k, y, side))
                    self.assertLess(push[0] * out[0] + push[2] * out[2], 0.0)
                    o = world((side, y, 3.0))
                    inward = (-out[0], 0.0, -out[2])
                    push = gltfread.hit_wall(self.door, o, inward, 3.0, world)
                    self.assertIsNotNone(push, (k, y, side))
                    self.assertGreater(push[0] * out[0] + push[2] * out[2], 0.0)

    def test_door_box_closes_the_whole_gap(self):
        # where the box ends sideways, the wall has begun: every point across the door line
        # just beyond the box's side ends lies inside the box or inside the wall
        pts = all_points(self.door)
        self.assertGreaterEqual(max(p[1] for p in pts), 40.0)
        self.assertLessEqual(min(p[1] for p in pts), 0.0)
        self.assertGreaterEqual(max(p[0] for p in pts), 24.0)
        for k in range(4):
            world = door_world(k)
            for z in (-0.9, -0.5, 0.0, 0.5):
                for sgn in (-1.0, 1.0):
                    o = world((sgn * 24.2, 20.0, z))
                    inside_box = gltfread.ray_nearest(self.door, o, (0.0, -1.0, 0.0), world)
                    wall_below = gltfread.ray_nearest(self.wall, world((sgn * 24.8, 50.0, z)), (0.0, -1.0, 0.0))
                    self.assertTrue(inside_box is not None or wall_below is not None, (k, z, sgn))

    def test_thrown_ghost_stops_at_enemy_wall_but_leaves_through_doors(self):
        for a in (30, 100, 250):
            hit = gltfread.ray_nearest(self.enemy_wall, ring(a, 150.0, 15.0), ring(a, 1.0, 0.0))
            self.assertIsNotNone(hit)
            self.assertAlmostEqual(hit[0], 210.0 - 150.0, delta=0.2)   # the inner face at r = 210
        for k in range(4):
            for side in (-15.0, 0.0, 15.0):
                o = door_world(k)((side, 15.0, -20.0))
                d = ring(90.0 * k, 1.0, 0.0)
                self.assertIsNone(gltfread.ray_nearest(self.enemy_wall, o, d), (k, side))

    def test_wall_and_enemy_wall_faces_point_into_the_stage(self):
        for nodes in (self.wall[:1], self.enemy_wall):
            inner = 0
            for n in nodes:
                for a, b, c in n.faces:
                    p0, p1, p2 = n.positions[a], n.positions[b], n.positions[c]
                    nrm = gltfread._cross(gltfread._sub(p1, p0), gltfread._sub(p2, p0))
                    cx, cz = (p0[0] + p1[0] + p2[0]) / 3, (p0[2] + p1[2] + p2[2]) / 3
                    r = math.hypot(cx, cz)
                    if r < 210.5 and abs(nrm[1]) < 1e-6 * (abs(nrm[0]) + abs(nrm[2]) + 1e-9) and r > 205:
                        self.assertLess(nrm[0] * cx + nrm[2] * cz, 0.0)
                        inner += 1
            self.assertGreater(inner, 100)


def clip_polygon(poly, axis, limit, keep_above):
    """The part of a convex polygon on one side of the plane p[axis] = limit."""
    out = []
    for k in range(len(poly)):
        a, b = poly[k], poly[(k + 1) % len(poly)]
        ina = a[axis] >= limit if keep_above else a[axis] <= limit
        inb = b[axis] >= limit if keep_above else b[axis] <= limit
        if ina:
            out.append(a)
        if ina != inb:
            t = (limit - a[axis]) / (b[axis] - a[axis])
            out.append(tuple(a[j] + (b[j] - a[j]) * t for j in range(3)))
    return out


class GhostPaths(unittest.TestCase):
    """Ghosts are tested against no wall while they walk: they appear 300 from the centre
    within 5 degrees of a door's direction, walk straight at the house until they are 45
    from it, and retreat straight outward through a door until they have faded out about
    330 from the centre. Nothing of the stage may stand in the way of their bodies (half
    width 4, hovering 15 up with a bob of 1)."""
    HALF_WIDTH = 4.0
    LOW, HIGH = 9.5, 21.0
    NEAR, FAR = 44.0, 334.0

    def blocking(self, nodes):
        found = []
        for n in nodes:
            for f in n.faces:
                tri = [n.positions[i] for i in f]
                if max(p[1] for p in tri) < self.LOW or min(p[1] for p in tri) > self.HIGH:
                    continue
                if max(math.hypot(p[0], p[2]) for p in tri) < self.NEAR:
                    continue
                for k in range(4):
                    for off in range(-5, 6):
                        a = math.radians(90.0 * k + off)
                        c, s = math.cos(a), math.sin(a)
                        # the path's frame: across it x, along it z
                        poly = [(p[0] * c - p[2] * s, p[1], p[0] * s + p[2] * c) for p in tri]
                        for axis, lo, hi in ((0, -self.HALF_WIDTH, self.HALF_WIDTH), (1, self.LOW, self.HIGH),
                                             (2, self.NEAR, self.FAR)):
                            poly = clip_polygon(poly, axis, lo, True)
                            if poly:
                                poly = clip_polygon(poly, axis, hi, False)
                            if not poly:
                                break
                        if poly:
                            found.append((k, off, tri))
        return found

    def test_nothing_of_the_stage_stands_on_a_ghost_path(self):
        for rel in ("Data/Model/Stage/DrawStage/DrawStage.gltf",
                    "Data/Model/Stage/CollisionWall/CollisionWall.gltf"):
            found = self.blocking(load_nodes(rel))
            self.assertEqual(found[:3], [], rel)


class Objects(unittest.TestCase):
    def bounds(self, nodes, world=None):
        pts = [world(p) if world else p for p in all_points(nodes)]
        return ([min(p[k] for p in pts) for k in range(3)], [max(p[k] for p in pts) for k in range(3)])

    def test_house_stands_on_the_ground_and_leaves_room(self):
        nodes = load_nodes("Data/Model/Stage/House/House.gltf")
        lo, hi = self.bounds(nodes, lambda p: (p[0], p[1] + 25.0, p[2]))
        self.assertAlmostEqual(lo[1], 0.0, delta=0.5)
        self.assertTrue(45.0 <= hi[1] <= 56.0, hi[1])
        radius = max(math.hypot(p[0], p[2]) for p in all_points(nodes))
        self.assertLessEqual(radius, 38.0)
        self.assertLess(radius + 3.0, 60.0)   # the bat starts at (0, 30, 60)

    def test_door_leaf_spans_its_local_xy_plane(self):
        lo, hi = self.bounds(load_nodes("Data/Model/Stage/Door/Door.gltf"))
        self.assertAlmostEqual(lo[0], 0.0, delta=0.3)
        self.assertAlmostEqual(hi[0], 24.0, delta=0.3)
        self.assertAlmostEqual(lo[1], 0.0, delta=0.3)
        self.assertAlmostEqual(hi[1], 20.0, delta=0.5)
        self.assertLessEqual(max(abs(lo[2]), abs(hi[2])), 1.0)

    def test_sky_encloses_the_stage_within_the_far_plane(self):
        pts = all_points(load_nodes("Data/Model/Sky/Sky.gltf"))
        radii = [math.sqrt(p[0] ** 2 + p[1] ** 2 + p[2] ** 2) for p in pts]
        self.assertGreater(min(radii) * 80.0, 1400.0)
        # the camera stays inside the outermost wall, so the far side of the dome seen from
        # there must still lie before the far plane (2000)
        reach = max(math.hypot(p[0], p[2]) for p in all_points(
            load_nodes("Data/Model/Stage/CollisionWall/CollisionWall.gltf")))
        self.assertLessEqual(max(radii) * 80.0 + reach, 2000.0)
        self.assertLess(min(p[1] for p in pts), -19.0)     # closed below the horizon too

    def test_candy_is_small_and_centred(self):
        lo, hi = self.bounds(load_nodes("Data/Model/Item/Candy/Candy.gltf"))
        size = max(hi[k] - lo[k] for k in range(3))
        self.assertTrue(1.0 <= size <= 2.2, size)
        for k in range(3):
            self.assertAlmostEqual((lo[k] + hi[k]) / 2.0, 0.0, delta=0.1)

    def test_bat_parts_share_the_origin_and_face_forward(self):
        body = load_nodes("Data/Model/Player/Bat_main/Bat_main.gltf")
        left = load_nodes("Data/Model/Player/Bat_left/Bat_left.gltf")
        right = load_nodes("Data/Model/Player/Bat_right/Bat_right.gltf")
        llo, lhi = self.bounds(left)
        rlo, rhi = self.bounds(right)
        self.assertLess(lhi[0], 0.0 + 0.6)
        self.assertGreater(rlo[0], -0.6)
        self.assertLess(abs(llo[0] + rhi[0]), 0.01)        # mirror images
        span = rhi[0] - llo[0]
        self.assertTrue(4.0 <= span <= 6.0, span)
        self.assertLess(min(abs(p[0]) for p in all_points(right)), 0.6)   # hinged at the body
        doc, _ = gltfread.load(path("Data/Model/Player/Bat_main/Bat_main.gltf"))
        eyes = [k for k, m in enumerate(doc["materials"]) if m["name"] == "BatEyes"][0]
        n = body[0]
        zs = [n.positions[i][2] for f, mat in zip(n.faces, n.face_material) if mat == eyes for i in f]
        self.assertGreater(min(zs), 0.5)

    def test_ghost_is_a_closed_consistent_mesh_facing_forward(self):
        doc, nodes = gltfread.load(path("Data/Model/Enemy/Ghost/Ghost.gltf"))
        lo, hi = self.bounds(nodes)
        self.assertTrue(5.0 <= hi[0] - lo[0] <= 9.0)
        self.assertAlmostEqual(hi[0] + lo[0], 0.0, delta=0.01)
        for node in nodes:
            key = {}
            weld = [key.setdefault(tuple(round(c, 4) for c in p), len(key)) for p in node.positions]
            edges = {}
            for a, b, c in node.faces:
                for e in ((weld[a], weld[b]), (weld[b], weld[c]), (weld[c], weld[a])):
                    edges[e] = edges.get(e, 0) + 1
            for (a, b), count in edges.items():
                self.assertEqual(edges.get((b, a), 0), count, "open or inconsistent edge")
            vol = 0.0
            for a, b, c in node.faces:
                vol += gltfread._dot(node.positions[a], gltfread._cross(node.positions[b], node.positions[c]))
            self.assertGreater(vol, 0.0)   # faces point outward
        face = [k for k, m in enumerate(doc["materials"]) if m["name"] == "GhostFace"][0]
        n = nodes[0]
        zs = [n.positions[i][2] for f, mat in zip(n.faces, n.face_material) if mat == face for i in f]
        self.assertGreater(min(zs), 1.5)


class Pictures(unittest.TestCase):
    def test_sizes_and_formats(self):
        expected = {"Data/Texture/ResultScene/ResultScene.png": (1280, 720),
                    "Data/Texture/GameScene/gourdfestNum.png": (420, 70),
                    "Data/Texture/GameScene/HPGage.png": (260, 24)}
        for rel in PICTURES:
            w, h, px = read_png(rel)
            self.assertEqual(len(px), w * h * 4)
            if rel in expected:
                self.assertEqual((w, h), expected[rel], rel)

    def test_black_covers_the_screen(self):
        w, h, px = read_png("Data/Texture/Black.png")
        self.assertGreaterEqual(w, 1280)
        self.assertGreaterEqual(h, 720)
        self.assertEqual(px, bytes([0, 0, 0, 255]) * (w * h))

    def test_number_font_has_one_glyph_per_cell(self):
        img = read_png("Data/Texture/GameScene/gourdfestNum.png")
        for d in range(10):
            cell = [alpha_at(img, x, y) for x in range(42 * d, 42 * d + 42) for y in range(70)]
            self.assertGreater(sum(1 for a in cell if a >= 26), 200, d)
            for y in range(70):
                self.assertLess(alpha_at(img, 42 * d, y), 26, d)
                self.assertLess(alpha_at(img, 42 * d + 41, y), 26, d)

    def test_effect_sprites_are_cut_out(self):
        for rel in ("Data/Texture/GameScene/Attack.png", "Data/Texture/GameScene/BodyAttackParticle.png",
                    "Data/Texture/GameScene/ItemCatch.png", "Data/Texture/GameScene/Smoke.png"):
            img = read_png(rel)
            w, h, _ = img
            self.assertEqual(w & (w - 1), 0, rel)
            self.assertEqual(h & (h - 1), 0, rel)
            for x, y in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)):
                self.assertEqual(alpha_at(img, x, y), 0, rel)
            self.assertGreater(max(alpha_at(img, x, h // 2) for x in range(w)), 200, rel)

    def rect(self, rel, cx, cy, pivot=(0.5, 0.5)):
        w, h, _ = read_png(rel)
        x0, y0 = cx - w * pivot[0], cy - h * pivot[1]
        return (x0, y0, x0 + w, y0 + h)

    def test_hud_parts_fit_the_screen_without_overlapping(self):
        G = "Data/Texture/GameScene/"
        rects = {
            "houseIcon": self.rect(G + "houseIcon.png", -590, 310),
            "frame": self.rect(G + "HPGageFrame.png", -410, 280),
            "candyIcon": self.rect(G + "candyIcon.png", 400, 300),
            "count": (600 - 5 * 42 * 0.8, 328 - 70 * 0.8, 600, 328),
            "clock": self.rect(G + "clock.png", 0, 290),
            "arrowLowest": self.rect(G + "Arrow.png", 0, -320),
        }
        bar = self.rect(G + "HPGage.png", -540, 280, (0.0, 0.5))
        frame = rects["frame"]
        self.assertTrue(frame[0] <= bar[0] and bar[2] <= frame[2] and frame[1] <= bar[1] and bar[3] <= frame[3])
        names = sorted(rects)
        for i, a in enumerate(names):
            ra = rects[a]
            self.assertTrue(-640 <= ra[0] and ra[2] <= 640 and -360 <= ra[1] and ra[3] <= 360, a)
            for b in names[i + 1:]:
                rb = rects[b]
                overlap = ra[0] < rb[2] and rb[0] < ra[2] and ra[1] < rb[3] and rb[1] < ra[3]
                self.assertFalse(overlap, a + " overlaps " + b)
        hand = read_png(G + "secondHand.png")
        clock = read_png(G + "clock.png")
        self.assertEqual(hand[:2], clock[:2])   # the hand turns about the clock's centre

    def test_arrow_points_down(self):
        img = read_png("Data/Texture/GameScene/Arrow.png")
        w, h, _ = img
        widths = [sum(1 for x in range(w) if alpha_at(img, x, y) > 128) for y in range(h)]
        rows = [y for y in range(h) if widths[y]]
        widest = max(rows, key=lambda y: widths[y])
        self.assertGreater(widest, h // 3)          # the head is in the lower part
        self.assertLess(widths[rows[-1]], widths[widest])   # and narrows to a tip at the bottom

    def test_second_hand_starts_at_twelve(self):
        # the hand turns about the picture's centre, clockwise from where it points at rotation 0
        img = read_png("Data/Texture/GameScene/secondHand.png")
        w, h, _ = img
        self.assertGreater(alpha_at(img, w // 2, h // 2), 200)
        solid = [(x, y) for y in range(h) for x in range(w) if alpha_at(img, x, y) > 128]
        tip = max(solid, key=lambda p: (p[0] - w / 2.0) ** 2 + (p[1] - h / 2.0) ** 2)
        self.assertLess(tip[1], h / 2.0 - h / 4.0)              # well above the centre
        self.assertLess(abs(tip[0] - w / 2.0), w / 16.0)        # straight up

    def test_front_end_pictures_fit_their_places(self):
        title = self.rect("Data/Texture/Title/Title Ilust.png", 0, 70)
        start = self.rect("Data/Texture/Title/ClicktoStart.png", 0, -250)
        self.assertLess(start[3], title[1])
        for r in (title, start, self.rect("Data/Texture/ResultScene/ClicktoTitle.png", 480, -320),
                  self.rect("Data/Texture/ResultScene/GameClear.png", 0, 100),
                  self.rect("Data/Texture/ResultScene/GameOver.png", 0, 100)):
            self.assertTrue(-640 <= r[0] and r[2] <= 640 and -360 <= r[1] and r[3] <= 360, r)


class Sounds(unittest.TestCase):
    def read(self, rel):
        with wave.open(path(rel), "rb") as w:
            return w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes(), w.readframes(w.getnframes())

    def test_all_are_16_bit_pcm(self):
        for rel in SOUNDS:
            with open(path(rel), "rb") as f:
                head = f.read(36)
            self.assertEqual(head[:4], b"RIFF")
            self.assertEqual(head[8:16], b"WAVEfmt ")
            self.assertEqual(struct.unpack("<H", head[20:22])[0], 1, rel)   # PCM
            ch, width, rate, frames, _ = self.read(rel)
            self.assertEqual(width, 2, rel)
            self.assertIn(rate, (16000, 22050, 44100), rel)
            self.assertGreater(frames, 0, rel)

    def test_positioned_sounds_are_mono(self):
        for rel in SOUNDS_3D:
            self.assertEqual(self.read(rel)[0], 1, rel)

    def test_clock_tick_loops_once_a_second(self):
        ch, width, rate, frames, _ = self.read("Data/Sound/clockSecond.wav")
        self.assertEqual(frames, rate)

    def test_music_lasts_tens_of_seconds(self):
        for rel in MUSIC:
            ch, width, rate, frames, _ = self.read(rel)
            self.assertTrue(12.0 <= frames / rate <= 40.0, rel)

    def test_loops_have_no_seam(self):
        for rel in LOOPS:
            ch, width, rate, frames, raw = self.read(rel)
            s = struct.unpack("<%dh" % frames, raw)
            steps = sorted(abs(s[k + 1] - s[k]) for k in range(frames - 1))
            typical = steps[int(0.999 * len(steps))]
            self.assertLessEqual(abs(s[0] - s[-1]), max(typical, 200), rel)


if __name__ == "__main__":
    unittest.main(verbosity=2)
