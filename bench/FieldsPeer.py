"""Peer of bench/FieldsBench: matplotlib shading the same grid with pcolormesh.

Arguments: input file (n x edges, n y edges, then n*n values as float64, x fastest), output file, n, mode.
Mode "agg" draws the mesh with the Agg backend on a 2,000 x 1,500 pixel figure; "ps" writes it with the
PostScript backend to the output file. The figure is built once; a run draws it (or writes it) once. The
result written is the number of pixels that are not white, or the size of the PostScript file.
"""
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

from peerloop import serve  # noqa: E402

input_path, output_path, n, mode = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
data = np.fromfile(input_path, dtype=np.float64, count=2 * (n + 1) + n * n)
xe, ye, values = data[:n + 1], data[n + 1:2 * (n + 1)], data[2 * (n + 1):].reshape(n, n)

DPI = 100
figure = plt.figure(figsize=(20, 15), dpi=DPI)
axes = figure.add_axes([0, 0, 1, 1])
axes.set_axis_off()
axes.set_xlim(xe[0], xe[-1])
axes.set_ylim(ye[0], ye[-1])
axes.pcolormesh(xe, ye, values, cmap="viridis", vmin=0, vmax=1, shading="flat", antialiased=False)
ps_path = output_path + ".ps"


def compute():
    if mode == "ps":
        figure.savefig(ps_path, format="ps")
        return os.path.getsize(ps_path)
    figure.canvas.draw()
    pixels = np.asarray(figure.canvas.buffer_rgba())
    return int(np.count_nonzero(np.any(pixels[:, :, :3] != 255, axis=2)))


def write(result):
    with open(output_path, "w") as out:
        out.write(str(result))
    if os.path.exists(ps_path):
        os.remove(ps_path)


serve(compute, write)
