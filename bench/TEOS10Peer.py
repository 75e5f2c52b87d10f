"""Peer of bench/TEOS10Bench: gsw.CT_from_t of python3-gsw (GSW-C) on the benchmark's SA, t and p.

Arguments: input file (count SA, then count t, then count p, as float64), output file, count.
"""
import sys

import gsw
import numpy as np

from peerloop import serve

input_path, output_path, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = np.fromfile(input_path, dtype=np.float64)
SA, t, p = data[:count], data[count:2 * count], data[2 * count:3 * count]
serve(lambda: gsw.CT_from_t(SA, t, p), lambda result: result.tofile(output_path))
