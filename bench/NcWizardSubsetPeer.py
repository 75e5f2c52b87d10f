"""Peer of bench/NcWizardSubsetBench: Debian's python3-netcdf4 reading the longitude, latitude and
time variables that the set-up wizard's subset page loads for its count and map.

Arguments: input file (unused), output file and the netCDF file. The result is the number of
values read.
"""
import sys

import netCDF4

from peerloop import serve

output_path, nc_path = sys.argv[2], sys.argv[3]


def compute():
    with netCDF4.Dataset(nc_path) as nc:
        values = [nc.variables[name][:] for name in ("lon", "lat", "time")]
    return sum(v.size for v in values)


def write(result):
    with open(output_path, "w") as out:
        out.write("%d\n" % result)


serve(compute, write)
