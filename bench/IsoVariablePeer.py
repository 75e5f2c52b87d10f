"""Peer of bench/IsoVariableBench: the value of a variable where the surface variable takes a given value,
one numpy `interp` per profile.

Arguments: input file (stations * samples surface values as float64, then as many variable values),
output file (stations values as float64), stations, samples, surface value.
"""
import sys

import numpy as np

from peerloop import serve

input_path, output_path = sys.argv[1], sys.argv[2]
stations, samples, level = int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
count = stations * samples
values = np.fromfile(input_path, dtype=np.float64, count=2 * count)
surface = values[:count].reshape(stations, samples)
variable = values[count:].reshape(stations, samples)


def compute():
    result = np.empty(stations)
    for k in range(stations):
        result[k] = np.interp(level, surface[k], variable[k])
    return result


def write(result):
    result.astype(np.float64).tofile(output_path)


serve(compute, write)
