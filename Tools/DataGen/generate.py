#!/usr/bin/env python3
"""Writes the game's whole asset tree (models, pictures, sounds) under <out_dir>/Data.

Usage: python3 Tools/DataGen/generate.py <out_dir>

Everything is computed from fixed seeds with the Python standard library, so two runs give
byte-identical files.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import audio      # noqa: E402
import models     # noqa: E402
import pngio      # noqa: E402
import textures   # noqa: E402
from mesh import write_gltf  # noqa: E402

MODEL_TEXTURES = {
    "shade.png": textures.shade_ramp,
    "ground.png": textures.ground_texture,
}


def write_png(path, canvas):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(pngio.encode_png(canvas.w, canvas.h, canvas.to_rgba()))


def generate(out_dir, log=print):
    written = []
    cache = {}
    for rel, build in list(models.MODELS.items()) + list(models.COLLISION_MODELS.items()):
        path = os.path.join(out_dir, rel)
        plain = rel in models.COLLISION_MODELS
        bin_name = os.path.splitext(os.path.basename(rel))[0] + ".bin"
        images = write_gltf(build(), path, bin_name, plain=plain)
        written += [rel, os.path.join(os.path.dirname(rel), bin_name)]
        for img in images:
            if img not in cache:
                cv = MODEL_TEXTURES[img]()
                cache[img] = pngio.encode_png(cv.w, cv.h, cv.to_rgba())
            with open(os.path.join(os.path.dirname(path), img), "wb") as f:
                f.write(cache[img])
            written.append(os.path.join(os.path.dirname(rel), img))
        log("model   " + rel)
    for rel, build in textures.FRONT_END.items():
        write_png(os.path.join(out_dir, rel), build())
        written.append(rel)
        log("picture " + rel)
    for rel, build in audio.SOUNDS.items():
        path = os.path.join(out_dir, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        rate, samples = build()
        audio.write_wav(path, rate, samples)
        written.append(rel)
        log("sound   " + rel)
    return written


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: generate.py <out_dir>\n")
        return 2
    generate(argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
