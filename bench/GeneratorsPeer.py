"""Peer of bench/GeneratorsBench: numpy's savetxt of grid points, and a list validation in Python.

Arguments: input file, output file, then "grid" x0 dx nx [y0 dy ny] or "validate".
A grid run computes each point as start + index * increment, as our side does, and writes them with
"%g" (x varying fastest, a tab before y); the result is the file's size. A validation run keeps the
entries of the input list (UTF-8, one a line) that exist, each file once by text or by os.path.realpath
in a set, made absolute; the result is the number kept.
"""
import os
import sys

import numpy as np

from peerloop import serve

input_path, output_path, mode = sys.argv[1], sys.argv[2], sys.argv[3]
grid_path = output_path + ".txt"

if mode == "grid":
    axes = [float(v) for v in sys.argv[4:]]
    x = axes[0] + np.arange(int(axes[2]) + 1, dtype=np.float64) * axes[1]
    y = None
    if len(axes) == 6:
        y = axes[3] + np.arange(int(axes[5]) + 1, dtype=np.float64) * axes[4]
else:
    with open(input_path, encoding="utf-8") as f:
        entries = f.read().split("\n")


def compute():
    if mode == "grid":
        if y is None:
            np.savetxt(grid_path, x, fmt="%g")
        else:
            points = np.column_stack([np.tile(x, len(y)), np.repeat(y, len(x))])
            np.savetxt(grid_path, points, fmt="%g", delimiter="\t")
        return os.path.getsize(grid_path)
    texts, real, kept = set(), set(), []
    for entry in entries:
        if not entry or entry in texts or not os.path.exists(entry):
            continue
        canonical = os.path.realpath(entry)
        if canonical in real:
            continue
        texts.add(entry)
        real.add(canonical)
        kept.append(os.path.abspath(entry))
    return len(kept)


def write(result):
    with open(output_path, "w") as out:
        out.write(str(result))


serve(compute, write)
