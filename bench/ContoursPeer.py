"""Peer of bench/ContoursBench: matplotlib's contour generator (contourpy's "mpl2014", which matplotlib
uses by default) tracing the same field at the same levels.

Arguments: input file (nx x nodes, ny y nodes, nx*ny values with x fastest, then the levels, all float64),
output file, nx, ny, level count. A run traces the filled region above each level (up to beyond the
largest value), as the contours of the benchmark are closed polygons around the parts above a level.
The result written is the total number of polygon points.
"""
import sys

import contourpy
import numpy as np

from peerloop import serve

input_path, output_path = sys.argv[1], sys.argv[2]
nx, ny, count = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
data = np.fromfile(input_path, dtype=np.float64, count=nx + ny + nx * ny + count)
x, y = data[:nx], data[nx:nx + ny]
z = data[nx + ny:nx + ny + nx * ny].reshape(ny, nx)
levels = data[nx + ny + nx * ny:]
top = float(z.max()) + 1.0
generator = contourpy.contour_generator(x, y, z, name="mpl2014", corner_mask=False)


def compute():
    points = 0
    for level in levels:
        polygons, _ = generator.filled(float(level), top)
        points += sum(len(p) for p in polygons)
    return points


def write(result):
    with open(output_path, "w") as out:
        out.write(str(result))


serve(compute, write)
