#!/usr/bin/python3
"""The stations an Argo import should give, read with netCDF4 on its own terms.

Usage: argo_stations.py ACTION FILE   (121 profiles, 126 CORA, 122 trajectory)
One line per station: label, longitude, latitude, days since 1950-01-01 (empty when the
date is missing) and sample count, separated by tabs.
"""
import datetime
import sys

import netCDF4
import numpy as np

EPOCH = datetime.datetime(1950, 1, 1)


def text(var, index=None):
    raw = var[:] if index is None else var[index]
    return b"".join(np.ma.filled(raw, b" ").tobytes().split(b"\0")).decode("latin-1").strip()


def days_since_1950(var, value):
    if np.ma.is_masked(value):
        return ""
    when = netCDF4.num2date(float(value), var.units, only_use_cftime_datetimes=False,
                            only_use_python_datetimes=True)
    return "%.6f" % ((when - EPOCH).total_seconds() / 86400.0)


def valid(values):
    values = np.ma.masked_invalid(np.ma.asarray(values, dtype=float))
    return ~np.ma.getmaskarray(values)


def is_bio(ds):
    kind = text(ds["DATA_TYPE"]).lower()
    version = text(ds["FORMAT_VERSION"])
    return ("b-argo" in kind and version.rstrip("0") == "3.1") or "synthetic" in kind


def profile_stations(ds, action):
    """(label, longitude, latitude, days, sample levels) of every profile an import gives."""
    bio = "_bio" if is_bio(ds) else ""
    last = None
    repeat = -1
    primary = "DEPH" if action == 126 else "PRES"
    for p in range(len(ds.dimensions["N_PROF"])):
        lon, lat = ds["LONGITUDE"][p], ds["LATITUDE"][p]
        if np.ma.is_masked(lon) or np.ma.is_masked(lat):
            continue
        platform = text(ds["PLATFORM_NUMBER"], p)
        cycle = ds["CYCLE_NUMBER"][p]
        if np.ma.is_masked(cycle):
            label = "unknown"
        else:
            cycle = int(cycle)
            if last == (platform, cycle):
                repeat += 1
            else:
                last, repeat = (platform, cycle), 0
            letters, n = "", repeat
            while n > 0:
                letters = chr(ord("a") + (n - 1) % 26) + letters
                n = (n - 1) // 26
            label = str(cycle) + letters
            label += "_%s_%s%s" % (text(ds["DATA_MODE"], p), text(ds["DIRECTION"], p), bio)
        levels = np.nonzero(valid(ds[primary][p]))[0] if primary in ds.variables else []
        if len(levels) == 0 and action == 126 and all(
                n in ds.variables for n in ("PRES", "PRES_ADJUSTED", "PRES_QC", "PRES_ADJUSTED_QC")):
            levels = np.nonzero(valid(ds["PRES"][p]))[0]
        if len(levels) == 0:
            continue
        juld = ds["JULD_LOCATION"]
        yield p, label, lon, lat, days_since_1950(juld, juld[p]), levels


def profiles(ds, action):
    for _, label, lon, lat, days, levels in profile_stations(ds, action):
        print("%s\t%.9f\t%.9f\t%s\t%d" % (label, lon, lat, days, len(levels)))


def trajectory_stations(ds):
    """(label, longitude, latitude, days, measurements) of every cycle an import gives."""
    bio = "_bio" if is_bio(ds) else ""
    cycles = np.ma.filled(ds["CYCLE_NUMBER"][:].astype(float), np.nan)
    juld = ds["JULD"]
    times = juld[:]
    timed = ~np.ma.getmaskarray(times)
    lons, lats = ds["LONGITUDE"][:], ds["LATITUDE"][:]
    placed = ~np.ma.getmaskarray(lons) & ~np.ma.getmaskarray(lats)
    for k in range(len(ds.dimensions["N_CYCLE"])):
        cycle = ds["CYCLE_NUMBER_INDEX"][k]
        if np.ma.is_masked(cycle):
            continue
        members = np.nonzero((cycles == int(cycle)) & timed)[0]
        if len(members) == 0:
            continue
        located = [i for i in members if placed[i]]
        lon = "%.9f" % lons[located[0]] if located else "-1e10"
        lat = "%.9f" % lats[located[0]] if located else "-1e10"
        label = "%d_%s%s" % (int(cycle), text(ds["DATA_MODE"], k), bio)
        yield k, label, lon, lat, days_since_1950(juld, times[members[0]]), members


def trajectory(ds):
    for _, label, lon, lat, days, members in trajectory_stations(ds):
        print("%s\t%s\t%s\t%s\t%d" % (label, lon, lat, days, len(members)))


def main():
    action, path = int(sys.argv[1]), sys.argv[2]
    with netCDF4.Dataset(path) as ds:
        ds.set_auto_mask(True)
        if action == 122:
            trajectory(ds)
        else:
            profiles(ds, action)


if __name__ == "__main__":
    main()
