"""Peer of bench/MapLayersBench: matplotlib drawing the polygons of a ".cdt" layer file into an Agg canvas.

Arguments: input file (unused), output file, the ".cdt" path, west, east, south, north (degrees) and the
canvas width and height in pixels. Closed segments are filled as one PolyCollection (also their copies
360 degrees west when the domain reaches below 0, as the program draws them), the first m points of each
segment are stroked as one LineCollection; both without antialiasing, on a plain longitude/latitude axis
over the domain. The figure is built once; a run draws the canvas once. The result written is the
number of segments drawn.
"""
import struct
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
from matplotlib.collections import LineCollection, PolyCollection  # noqa: E402

from peerloop import serve  # noqa: E402

_, output_path, cdt_path = sys.argv[1], sys.argv[2], sys.argv[3]
west, east, south, north = (float(v) for v in sys.argv[4:8])
width, height = int(sys.argv[8]), int(sys.argv[9])

data = open(cdt_path, "rb").read()
fills, lines = [], []
offset = 0
while offset + 8 <= len(data):
    n, m = struct.unpack_from("<ii", data, offset)
    points = np.frombuffer(data, dtype="<f4", count=2 * n, offset=offset + 8).reshape(n, 2).astype(np.float64)
    offset += 8 + 8 * n
    shifts = [0.0, 360.0] if west < 0 else [0.0]
    for shift in shifts:
        shifted = points - [shift, 0.0]
        if shifted[:, 0].max() < west or shifted[:, 0].min() > east:
            continue
        if shifted[:, 1].max() < south or shifted[:, 1].min() > north:
            continue
        if n > 2 and points[0, 0] == points[-1, 0] and points[0, 1] == points[-1, 1]:
            fills.append(shifted)
        if m > 1:
            lines.append(shifted[:m])

DPI = 100
figure = plt.figure(figsize=(width / DPI, height / DPI), dpi=DPI)
axes = figure.add_axes([0, 0, 1, 1])
axes.set_axis_off()
axes.set_xlim(west, east)
axes.set_ylim(south, north)
axes.add_collection(PolyCollection(fills, facecolors="0.6", edgecolors="none", antialiased=False))
axes.add_collection(LineCollection(lines, colors="k", linewidths=0.5, antialiased=False))


def compute():
    figure.canvas.draw()
    return len(fills) + len(lines)


def write(result):
    with open(output_path, "w") as out:
        out.write(str(result))


serve(compute, write)
