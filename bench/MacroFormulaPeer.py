"""Peer of bench/MacroBench: the benchmark's macro program written once as numpy over whole arrays, as a user
would write the formula, with the missing-value and flag rules of RMacro::evaluate.

Arguments: input file (count values of each of inputs #1 to #3 as float64, then count flags of each as int8),
output file (count values as float64, then count flags as int8), count, good flag, missing flag (and the
program, which this peer does not read).

The formula is ln(min(sqrt(abs((#1 + #2) * 2 / #3 - max(#1, #2))) ** 0.5 + 1, #3)). A missing input (-1e10) gives
the missing value and flag; else the result carries the largest of the inputs' flags and the constants' good
flag; a division by 0 or the logarithm of a value <= 0 gives the missing value and flag.
"""
import sys

import numpy as np

from peerloop import serve

MISSING = -1e10

input_path, output_path = sys.argv[1], sys.argv[2]
count, good_flag, missing_flag = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
values = np.fromfile(input_path, dtype=np.float64, count=3 * count)
flags = np.fromfile(input_path, dtype=np.int8, offset=3 * count * 8, count=3 * count)
x1, x2, x3 = (values[k * count:(k + 1) * count] for k in range(3))
f1, f2, f3 = (flags[k * count:(k + 1) * count] for k in range(3))


def evaluate():
    inner = np.minimum(np.power(np.sqrt(np.abs((x1 + x2) * 2 / x3 - np.maximum(x1, x2))), 0.5) + 1, x3)
    result = np.log(inner)
    flag = np.maximum(np.maximum(np.maximum(f1, f2), f3), np.int8(good_flag))
    bad = (x1 == MISSING) | (x2 == MISSING) | (x3 == MISSING) | (x3 == 0) | (inner <= 0)
    result[bad] = MISSING
    flag[bad] = missing_flag
    return result, flag


def write(result):
    with open(output_path, "wb") as out:
        result[0].tofile(out)
        result[1].tofile(out)


with np.errstate(all="ignore"):
    serve(evaluate, write)
