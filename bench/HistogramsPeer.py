"""Peer of bench/HistogramsBench: numpy's histogram and histogram2d over the same values.

Arguments: input file (n x, n y, n z as float64), output file, n, x range (lo hi), y range (lo hi),
joint cell counts (nx ny). A run bins x, y and z into 100 bins each (z over its own extremes) and x, y into
nx x ny cells, leaving out the missing value -1e10 as our side does. The result is the joint total.
"""
import sys

import numpy as np

from peerloop import serve

input_path, output_path = sys.argv[1], sys.argv[2]
n = int(sys.argv[3])
x0, x1, y0, y1 = (float(v) for v in sys.argv[4:8])
nx, ny = int(sys.argv[8]), int(sys.argv[9])
data = np.fromfile(input_path, dtype=np.float64, count=3 * n)
x, y, z = data[:n], data[n:2 * n], data[2 * n:]


def compute():
    zv = z[z != -1e10]
    hx, _ = np.histogram(x, bins=100, range=(x0, x1))
    hy, _ = np.histogram(y, bins=100, range=(y0, y1))
    hz, _ = np.histogram(zv, bins=100, range=(zv.min(), zv.max()))
    h2, _, _ = np.histogram2d(x, y, bins=(nx, ny), range=((x0, x1), (y0, y1)))
    return int(h2.sum())


def write(result):
    with open(output_path, "w") as out:
        out.write(str(result))


serve(compute, write)
