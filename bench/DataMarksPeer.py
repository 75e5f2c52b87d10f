"""Peer of bench/DataMarksBench: matplotlib drawing the same points as one-pixel scatter markers.

Arguments: input file (count x, count y and count values as float64), output file, count, mode. Mode
"agg-fixed" draws every point in one colour and "agg-values" colours it by its value over 0..10, both with
the Agg backend on a 2,000 x 1,500 pixel figure; "ps" writes the fixed-colour points with the PostScript
backend to the output file. The figure is built once; a run draws it (or writes it) once. The result
written is the number of pixels that are not white, or the size of the PostScript file.
"""
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

from peerloop import serve  # noqa: E402

input_path, output_path, count, mode = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
data = np.fromfile(input_path, dtype=np.float64, count=3 * count)
x, y, values = data[:count], data[count:2 * count], data[2 * count:]

DPI = 100
# A marker of one pixel: its side is 72 / DPI points, its size the square of that.
PIXEL = (72 / DPI) ** 2
figure = plt.figure(figsize=(20, 15), dpi=DPI)
axes = figure.add_axes([0, 0, 1, 1])
axes.set_axis_off()
axes.set_xlim(0, 1)
axes.set_ylim(0, 1)
if mode == "agg-values":
    axes.scatter(x, y, s=PIXEL, marker=",", c=values, cmap="viridis", vmin=0, vmax=10, linewidths=0,
                 antialiased=False)
else:
    axes.scatter(x, y, s=PIXEL, marker=",", c="blue", linewidths=0, antialiased=False)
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
