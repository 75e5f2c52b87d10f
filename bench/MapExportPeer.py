"""Peer of bench/MapExportBench: a whole Python process writing the station map's scatter plot as a PNG.

Arguments: input file (count longitudes, count latitudes and count cruise numbers as float64), output PNG,
count, width and height in pixels. It reads the positions, scatters them as small markers coloured by cruise
number (16 colours, as the map's colour per cruise) with the Agg backend on a figure of width x height pixels
over the map's domain, and saves it with savefig.
"""
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

input_path, output_path = sys.argv[1], sys.argv[2]
count, width, height = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
data = np.fromfile(input_path, dtype=np.float64, count=3 * count)
lon, lat, cruise = data[:count], data[count:2 * count], data[2 * count:]

DPI = 100
figure = plt.figure(figsize=(width / DPI, height / DPI), dpi=DPI)
axes = figure.add_axes([0.05, 0.05, 0.9, 0.9])
axes.set_xlim(-80, 20)
axes.set_ylim(-10, 70)
axes.scatter(lon, lat, s=4, marker="o", c=np.mod(cruise, 16), cmap="tab20", vmin=0, vmax=15, linewidths=0,
             antialiased=False)
figure.savefig(output_path, dpi=DPI)
