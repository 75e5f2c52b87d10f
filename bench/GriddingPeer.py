"""Peer of bench/GriddingBench: the weighted average of the gridding field with scipy's k-d tree and numpy.

Arguments: input file (n scaled X and n scaled Y as float32, n values as float64, nx and ny scaled node
coordinates as float32, the 201 entries of the weight table as float64), output file (nx * ny estimates as
float64, -1e10 where no point contributes), n, nx, ny, and the factors mx and my that turn scaled offsets into
weight arguments. Every point within argument 9 of a node contributes the weight table read at ten times its
argument with linear interpolation; the estimate is the weighted mean. Nodes are taken a few rows at a time.
"""
import sys

import numpy as np
from scipy.spatial import cKDTree

from peerloop import serve

MISSING = -1e10
REACH = 9.0
ROWS_PER_CHUNK = 4

input_path, output_path = sys.argv[1], sys.argv[2]
n, nx, ny = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
mx, my = float(sys.argv[6]), float(sys.argv[7])
f32, f64 = np.dtype(np.float32), np.dtype(np.float64)
offset = 0


def read(dtype, count):
    global offset
    values = np.fromfile(input_path, dtype=dtype, count=count, offset=offset)
    offset += count * dtype.itemsize
    return values


xt, yt, z = read(f32, n), read(f32, n), read(f64, n)
x_nodes, y_nodes = read(f32, nx), read(f32, ny)
table = read(f64, 201)
points = cKDTree(np.column_stack([mx * xt.astype(np.float64), my * yt.astype(np.float64)]))
node_x = mx * x_nodes.astype(np.float64)
steps = np.arange(table.size, dtype=np.float64)


def compute():
    estimates = np.full(nx * ny, MISSING)
    for first in range(0, ny, ROWS_PER_CHUNK):
        rows = np.arange(first, min(ny, first + ROWS_PER_CHUNK))
        chunk = np.column_stack([np.tile(node_x, rows.size), np.repeat(my * y_nodes[rows].astype(np.float64), nx)])
        pairs = cKDTree(chunk).sparse_distance_matrix(points, REACH, output_type="ndarray")
        w = np.interp(pairs["v"] * 10.0, steps, table)
        weights = np.bincount(pairs["i"], weights=w, minlength=chunk.shape[0])
        sums = np.bincount(pairs["i"], weights=w * z[pairs["j"]], minlength=chunk.shape[0])
        part = estimates[first * nx:(first + rows.size) * nx]
        reached = weights > 0
        part[reached] = sums[reached] / weights[reached]
    return estimates


serve(compute, lambda result: result.tofile(output_path))
