"""Peer of the calculator's range tables: the same input combinations computed with python3-gsw.

Arguments: the quantity ("SA", "rho" or "sound"), the vertical coordinate ("p" pressure, "d" depth)
and one start:step:end text (or single value) per input, in the calculator's order. Prints one
result per combination, the first input varying fastest, "nan" where gsw gives none.
"""
import itertools
import sys

import gsw
import numpy as np


def values(text):
    parts = text.split(":")
    if len(parts) == 3:
        start, step, end = (float(p) for p in parts)
        count = int((end - start) / step + 1)
        return [i * step + start for i in range(count)]
    return [float(parts[0])]


def main():
    kind, vertical = sys.argv[1], sys.argv[2]
    ranges = [values(t) for t in sys.argv[3:]]
    combos = [tuple(reversed(c)) for c in itertools.product(*reversed(ranges))]
    x = np.array(combos, dtype=float).T
    p = x[0] if vertical == "p" else gsw.p_from_z(-x[0], 0.0)
    if kind == "SA":
        r = gsw.SA_from_SP(x[1], p, x[2], x[3])
    elif kind == "rho":
        r = gsw.rho_t_exact(x[2], x[1], p) - 1000.0
    elif kind == "sound":
        r = gsw.sound_speed_t_exact(x[2], x[1], p)
    else:
        sys.exit("unknown quantity " + kind)
    for v in np.atleast_1d(r):
        print("nan" if np.isnan(v) else repr(float(v)))


if __name__ == "__main__":
    main()
