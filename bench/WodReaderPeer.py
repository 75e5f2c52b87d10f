"""Peer of bench/WodReaderBench: Debian's python3-netcdf4 reading the rows of a ragged World Ocean
Database file.

Arguments: input file (unused), output file, netCDF file. A run opens the file, reads the cast
variables and the depth, temperature and salinity rows with their row sizes, and splits each variable
into its casts' rows, as the reader hands each cast to the importer. The result is the number of
casts with depth rows and of temperatures that are not missing.
"""
import sys

import netCDF4
import numpy as np

from peerloop import serve

output_path, nc_path = sys.argv[2], sys.argv[3]


def compute():
    with netCDF4.Dataset(nc_path) as nc:
        # Plain arrays with the fill left in, as the reader loads them; masked arrays split a
        # hundred times slower.
        nc.set_auto_mask(False)
        casts = nc.variables["wod_unique_cast"][:]
        lat, lon, time = (nc.variables[n][:] for n in ("lat", "lon", "time"))
        rows = {}
        for name in ("z", "Temperature", "Salinity"):
            sizes = nc.variables[name + "_row_size"][:]
            values = nc.variables[name][:]
            flags = nc.variables[name + "_WODflag"][:]
            starts = np.cumsum(sizes)[:-1]
            rows[name] = (sizes, np.split(values, starts), np.split(flags, starts))
    with_rows = int(np.count_nonzero(rows["z"][0]))
    temperatures = int(sum(np.count_nonzero(row != np.float32(-1e10)) for row in rows["Temperature"][1]))
    return with_rows, temperatures, len(casts) + len(lat) + len(lon) + len(time) - 3 * len(casts)


def write(result):
    with open(output_path, "w") as out:
        out.write("%d %d" % result[:2])


serve(compute, write)
