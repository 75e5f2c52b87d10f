#!/usr/bin/python3
"""Stations of a netCDF file seen as a collection, read with netCDF4 on its own terms.

Usage: nc_stations.py FILE LON LAT TIME VALUES [ROWSIZE]
LON, LAT and TIME are variables along the station dimension, VALUES a variable whose first
dimension is the station dimension (profiles) or, with ROWSIZE, the ragged sample dimension
that ROWSIZE's counts divide into stations. One line per station: longitude (0 to 360),
latitude, time as days since 1 January of year 1 (day 1 is that day; empty when missing)
and the values (empty when missing), separated by tabs.
"""
import datetime
import sys

import netCDF4
import numpy as np


def number(value):
    if np.ma.is_masked(value) or not np.isfinite(float(value)):
        return ""
    return "%.9g" % float(value)


def gregorian_day(var, value):
    if np.ma.is_masked(value):
        return ""
    when = netCDF4.num2date(float(value), var.units, only_use_cftime_datetimes=False,
                            only_use_python_datetimes=True)
    start = datetime.datetime(1, 1, 1)
    return "%.6f" % ((when - start).total_seconds() / 86400.0 + 1.0)


def main(path, lon_name, lat_name, time_name, values_name, rows_name=None):
    ds = netCDF4.Dataset(path)
    ds.set_auto_mask(True)
    lon, lat, time = ds[lon_name][:], ds[lat_name][:], ds[time_name]
    values = ds[values_name][:]
    offsets = None
    if rows_name:
        rows = np.ma.filled(ds[rows_name][:], 0).astype(np.int64)
        offsets = np.concatenate(([0], np.cumsum(rows)[:-1]))
    for s in range(len(lon)):
        x = lon[s]
        if not np.ma.is_masked(x):
            x = float(x)
            if x > 360 or x < -360:
                x -= 360 if x > 0 else -360
            if x < 0:
                x += 360
        y = lat[s]
        if not np.ma.is_masked(y):
            y = min(90.0, max(-90.0, float(y)))
        if offsets is None:
            row = values[s]
        else:
            row = values[offsets[s]:offsets[s] + rows[s]]
        print("\t".join([number(x), number(y), gregorian_day(time, time[s])] + [number(v) for v in row]))


if __name__ == "__main__":
    main(*sys.argv[1:])
