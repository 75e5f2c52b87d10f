"""Peer of bench/Teos10KindsBench: python3-gsw (GSW-C) on the benchmark's casts.

Arguments: input file (count SP, then count t, count p, count longitudes and count latitudes, as
float64, cast after cast), output file, mode, count, casts.

Mode "sigma0": Conservative Temperature and the potential density anomaly at the surface from
gsw.SA_from_SP, gsw.CT_from_t and gsw.rho; written as count CT then count sigma0.
Mode "dynheight": gsw.geo_strf_dyn_height referred to the surface, per cast, after the same
conversions, divided by 10 into dynamic metres; written as count values.
"""
import sys

import gsw
import numpy as np

from peerloop import serve

input_path, output_path, mode = sys.argv[1], sys.argv[2], sys.argv[3]
count, casts = int(sys.argv[4]), int(sys.argv[5])
data = np.fromfile(input_path, dtype=np.float64).reshape(5, count)
SP, t, p, lon, lat = data


def sigma0():
    SA = gsw.SA_from_SP(SP, p, lon, lat)
    CT = gsw.CT_from_t(SA, t, p)
    return np.concatenate([CT, gsw.rho(SA, CT, 0) - 1000])


def dynheight():
    SA = gsw.SA_from_SP(SP, p, lon, lat)
    CT = gsw.CT_from_t(SA, t, p)
    shape = (casts, count // casts)
    height = gsw.geo_strf_dyn_height(SA.reshape(shape), CT.reshape(shape), p.reshape(shape), p_ref=0, axis=1)
    return height.reshape(count) / 10


serve(sigma0 if mode == "sigma0" else dynheight, lambda result: result.tofile(output_path))
