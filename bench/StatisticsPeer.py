"""Peer of bench/StatisticsBench: the statistics report and the fitted curves with Python and numpy.

Arguments: input file, output file, then the mode and its values.

report nx ny x0 dx y0 dy: the input holds nx * ny tile counts (float64, ix fastest). A run writes the
    tile table of the window statistics, one line "%d\t%d\t%g\t%g\t%g\t%g\t%d\n" per tile with iy outer,
    into one io.StringIO, under the same heading and with the same closing blank line. The result is
    the text.
line n x0 x1 y0 y1: the input holds n x and n projected y (log10 of y, -1e10 missing), float64. A run
    takes y back to user values, selects the points inside the domain widened by 2.5 % on every side,
    as our side does, and fits numpy.polyfit(x, y, 1). The result is slope and intercept.
average n x0 x1 y0 y1 m: as line, followed by m node positions and m averaging lengths. A run
    unprojects and selects as above, sorts the points by x and gives each node the mean of the y
    weighted by exp(-3 |node - x| / length) tabulated in steps of 0.1 and interpolated linearly, over
    the points with 3 |node - x| / length below 20 (found by searchsorted), -1e10 where none is. The
    result is the node values.
"""
import io
import sys

import numpy as np

from peerloop import serve

input_path, output_path, mode = sys.argv[1], sys.argv[2], sys.argv[3]
values = sys.argv[4:]
MISSING = -1e10
MARGIN = 0.025

if mode == "report":
    nx, ny = int(values[0]), int(values[1])
    x0, dx, y0, dy = (float(v) for v in values[2:6])
    counts = np.fromfile(input_path, dtype=np.float64, count=nx * ny)

    def compute():
        out = io.StringIO()
        write = out.write
        write("X/Y Distribution: Tile Counts (Visible)\nix\tiy\tleft\tright\tdown\tup\tcount\n")
        whole = np.trunc(counts).astype(np.int64).tolist()
        for iy in range(1, ny + 1):
            down = y0 + (iy - 1) * dy
            up = y0 + iy * dy
            row = (iy - 1) * nx
            for ix in range(1, nx + 1):
                write("%d\t%d\t%g\t%g\t%g\t%g\t%d\n"
                      % (ix, iy, x0 + (ix - 1) * dx, x0 + ix * dx, down, up, whole[row + ix - 1]))
        write("\n\n")
        return out.getvalue()

    def write(result):
        with open(output_path, "w") as out:
            out.write(result)
else:
    n = int(values[0])
    x0, x1, y0, y1 = (float(v) for v in values[1:5])
    m = int(values[5]) if mode == "average" else 0
    data = np.fromfile(input_path, dtype=np.float64, count=2 * n + 2 * m)
    x, yp = data[:n], data[n:2 * n]
    nodes, lengths = data[2 * n:2 * n + m], data[2 * n + m:]
    table = np.exp(-0.1 * np.arange(201))

    def selected():
        y = np.where(yp == MISSING, MISSING, 10.0 ** yp)
        fx = (x - x0) / (x1 - x0)
        fy = (y - y0) / (y1 - y0)
        keep = (fx > -MARGIN) & (fx < 1 + MARGIN) & (fy > -MARGIN) & (fy < 1 + MARGIN)
        return x[keep], y[keep]

    if mode == "line":
        def compute():
            xs, ys = selected()
            return np.polyfit(xs, ys, 1)
    else:
        def compute():
            xs, ys = selected()
            order = np.argsort(xs, kind="stable")
            xs, ys = xs[order], ys[order]
            result = np.full(m, MISSING)
            for i in range(m):
                t, length = nodes[i], lengths[i]
                reach = 20.0 / 3.0 * length * (1 + 1e-9)
                lo, hi = np.searchsorted(xs, [t - reach, t + reach], side="left")
                a = 3.0 * np.abs(t - xs[lo:hi]) / length
                inside = a < 20
                pos = a[inside] * 10.0
                k = pos.astype(np.int64)
                weights = table[k] + (pos - k) * (table[k + 1] - table[k])
                total = weights.sum()
                if total > 0:
                    result[i] = np.dot(weights, ys[lo:hi][inside]) / total
            return result

    def write(result):
        np.asarray(result, dtype=np.float64).tofile(output_path)

serve(compute, write)
