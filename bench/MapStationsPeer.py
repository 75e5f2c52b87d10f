"""Peer of bench/MapStationsBench: matplotlib scattering the same station positions.

Arguments: input file (count longitudes, count latitudes and count cruise numbers as float64), output
file, count. The stations are scattered as small markers coloured by cruise number (16 colours, as the
map's colour per cruise) with the Agg backend on a 2,000 x 1,500 pixel figure over the map's domain.
The figure is built once; a run draws it once. The result written is the number of pixels that are
not white.
"""
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

from peerloop import serve  # noqa: E402

input_path, output_path, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = np.fromfile(input_path, dtype=np.float64, count=3 * count)
lon, lat, cruise = data[:count], data[count:2 * count], data[2 * count:]

DPI = 100
figure = plt.figure(figsize=(20, 15), dpi=DPI)
axes = figure.add_axes([0.05, 0.05, 0.9, 0.9])
axes.set_xlim(-80, 20)
axes.set_ylim(-10, 70)
axes.scatter(lon, lat, s=4, marker="o", c=np.mod(cruise, 16), cmap="tab20", vmin=0, vmax=15, linewidths=0,
             antialiased=False)


def compute():
    figure.canvas.draw()
    pixels = np.asarray(figure.canvas.buffer_rgba())
    return int(np.count_nonzero(np.any(pixels[:, :, :3] != 255, axis=2)))


def write(result):
    with open(output_path, "w") as out:
        out.write(str(result))


serve(compute, write)
