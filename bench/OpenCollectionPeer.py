"""Peer of bench/OpenCollectionBench: numpy and matplotlib showing the same station positions.

Arguments: input file (count longitudes, then count latitudes, as float64), output file, count,
width and height in pixels. A run loads the positions from the file and saves a scatter plot of
them as a PNG of width x height pixels with the Agg backend. The result written is the PNG's size
in bytes.
"""
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

from peerloop import serve  # noqa: E402

input_path, output_path = sys.argv[1], sys.argv[2]
count, width, height = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
picture_path = output_path + ".png"

DPI = 100


def compute():
    data = np.fromfile(input_path, dtype=np.float64, count=2 * count)
    lon, lat = data[:count], data[count:]
    figure = plt.figure(figsize=(width / DPI, height / DPI), dpi=DPI)
    axes = figure.add_axes([0.05, 0.05, 0.9, 0.9])
    axes.set_xlim(-180, 180)
    axes.set_ylim(-90, 90)
    axes.scatter(lon, lat, s=4, marker="s", c="blue", linewidths=0, antialiased=False)
    figure.savefig(picture_path, dpi=DPI)
    plt.close(figure)
    return os.path.getsize(picture_path)


def write(result):
    with open(output_path, "w") as out:
        out.write(str(result))


serve(compute, write)
