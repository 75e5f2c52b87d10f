"""Peer of bench/NetCdfEngineBench: Debian's python3-netcdf4 reading the hyperslabs the netCDF data
engine reads.

Arguments: input file (unused), output file, the work ("stations", "samples" or "window") and the
netCDF file. "stations": longitude, latitude and time of every profile of the ragged file, one
value each, as the engine reads a station's position and time. "samples": the pressure and
temperature rows of the first 10,000 profiles, one strided read per row. "window": the gridded
temp at 50 depths for the stations of one time step, one read per depth of every latitude and
longitude. The result is the sum of the values that are not missing.
"""
import sys

import netCDF4
import numpy as np

from peerloop import serve

output_path, work, nc_path = sys.argv[2], sys.argv[3], sys.argv[4]


def stations(nc):
    lon, lat, time = nc.variables["lon"], nc.variables["lat"], nc.variables["time"]
    total = 0.0
    for s in range(len(nc.dimensions["profile"])):
        total += float(lon[s]) + float(lat[s]) + float(time[s])
    return total


def samples(nc):
    rows = nc.variables["rowSize"][:]
    starts = np.concatenate(([0], np.cumsum(rows)[:-1]))
    pres, temp = nc.variables["pres"], nc.variables["temp"]
    total = 0.0
    for s in range(10000):
        a, n = int(starts[s]), int(rows[s])
        total += float(np.sum(pres[a:a + n])) + float(np.sum(temp[a:a + n]))
    return total


def window(nc):
    temp = nc.variables["temp"]
    total = 0.0
    for z in range(50):
        total += float(np.sum(temp[0, z, :, :]))
    return total


def compute():
    with netCDF4.Dataset(nc_path) as nc:
        nc.set_auto_mask(False)
        return {"stations": stations, "samples": samples, "window": window}[work](nc)


def write(result):
    with open(output_path, "w") as out:
        out.write("%.6g" % result)


serve(compute, write)
