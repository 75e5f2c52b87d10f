"""Peer of bench/BoxAveragingBench: Gaussian-weighted box averages with the rejection of high outliers.

Arguments: input file (n longitudes, n latitudes, n*m depths, n*m values, boxes*6 box numbers: centre
longitude, latitude and depth and their full widths, all float64), output file, n, m, boxes, rejection
factor. Per box a mask of the stations whose position lies in it, the samples of those in its depth
range with a value, weights exp(-(2 (r - 1/2))^2) in each direction, the weighted mean, and the samples
more than the factor times the standard deviation above the mean rejected until none is. The result
written is the means (-1e10 for an empty box), then the numbers of samples used, as float64.
"""
import sys

import numpy as np

from peerloop import serve

input_path, output_path = sys.argv[1], sys.argv[2]
n, m, box_count, factor = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), float(sys.argv[6])
data = np.fromfile(input_path, dtype=np.float64)
lon = data[:n]
lat = data[n:2 * n]
depth = data[2 * n:2 * n + n * m].reshape(n, m)
value = data[2 * n + n * m:2 * n + 2 * n * m].reshape(n, m)
boxes = data[2 * n + 2 * n * m:].reshape(box_count, 6)
MISSING = -1e10
LARGE = 1e10


def box_average(box):
    cx, cy, cz, wx, wy, wz = box
    x = (lon - (cx - wx / 2)) / wx
    y = (lat - (cy - wy / 2)) / wy
    inside = np.nonzero((x >= 0) & (x <= 1) & (y >= 0) & (y <= 1))[0]
    if inside.size == 0:
        return MISSING, 0
    horizontal = np.exp(-((2 * (y[inside] - 0.5)) ** 2 + (2 * (x[inside] - 0.5)) ** 2))
    r = (depth[inside] - (cz - wz / 2)) / wz
    v = value[inside]
    keep = (r >= 0) & (r <= 1) & (v != MISSING)
    weight = (np.exp(-(2 * (r - 0.5)) ** 2) * horizontal[:, None])[keep]
    v = v[keep]
    if v.size == 0:
        return MISSING, 0
    used = np.ones(v.size, dtype=bool)
    while True:
        vu, wu = v[used], weight[used]
        c = vu.size
        w = wu.sum()
        if w <= 0:
            return MISSING, c
        mean = (wu * vu).sum() / w
        if c < 2:
            return mean, c
        s = vu.sum()
        variance = ((vu * vu).sum() - s * s / c) / (c - 1)
        if variance <= 0:
            return mean, c
        sd = np.sqrt(variance)
        rejected = used & ((v - mean) / sd > factor)
        if not rejected.any():
            return mean, c
        used &= ~rejected


def compute():
    means = np.empty(box_count)
    counts = np.empty(box_count)
    for b in range(box_count):
        means[b], counts[b] = box_average(boxes[b])
    return means, counts


def write(result):
    means, counts = result
    np.concatenate([means, counts]).astype(np.float64).tofile(output_path)


serve(compute, write)
