"""Peer of bench/FieldBench: numpy's savetxt and loadtxt of a gridded field and its normalised distances.

Arguments: input file (nx*ny estimates, then nx*ny normalised distances, as float64, x fastest), output
file, nx, ny, mode. Mode "write" writes both arrays as text with "%g", one grid row per line; "read" reads
such a file back (written once at start). The result written is the size of the text file.
"""
import os
import sys

import numpy as np

from peerloop import serve

input_path, output_path, nx, ny, mode = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
data = np.fromfile(input_path, dtype=np.float64, count=2 * nx * ny).reshape(2 * ny, nx)
text_path = output_path + ".txt"


def save():
    np.savetxt(text_path, data, fmt="%g")


save()


def compute():
    if mode == "write":
        save()
    else:
        read = np.loadtxt(text_path)
        assert read.shape == data.shape
    return os.path.getsize(text_path)


def write(result):
    with open(output_path, "w") as out:
        out.write(str(result))
    os.remove(text_path)


serve(compute, write)
