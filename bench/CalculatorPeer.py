"""Peer of bench/CalculatorBench: the calculator's Absolute Salinity range table with python3-gsw.

Arguments: input file (unused), output file, then the pressure, the Practical Salinity range (start step
end), the longitude and the latitude. A run computes gsw.SA_from_SP over the range's values, taken as
the calculator takes them (index times step plus start), and writes the same table text: the line number,
the four inputs and the result.
"""
import sys

import gsw
import numpy as np

from peerloop import serve

output_path = sys.argv[2]
p = float(sys.argv[3])
start, step, end = (float(v) for v in sys.argv[4:7])
lon, lat = float(sys.argv[7]), float(sys.argv[8])
count = int((end - start) / step + 1)


def compute():
    sp = np.arange(count, dtype=np.float64) * step + start
    sa = gsw.SA_from_SP(sp, p, lon, lat)
    line = "%d\t%.9g\t%.9g\t%.9g\t%.9g\t%.9g\n"
    return "".join([line % (i + 1, p, s, lon, lat, a) for i, (s, a) in enumerate(zip(sp.tolist(), sa.tolist()))])


def write(result):
    with open(output_path, "w") as out:
        out.write(str(result.count("\n")))


serve(compute, write)
