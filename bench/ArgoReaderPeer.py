"""Peer of bench/ArgoReaderBench: the same Argo files read with python3-netcdf4 or python3-xarray.

Arguments: input file (the path of the netCDF file, UTF-8), output file, kind ("profile" or
"trajectory"), library ("netcdf4" or "xarray") and the data variables of a profile, comma-separated.
A run opens the file and reads what the Quelara reader reads; the result is the number of samples:
levels with a primary value, or timed measurements whose cycle is listed.

netcdf4, profiles: per profile its position, cycle, time and one hyperslab [p, :] of every data
variable and its "_QC" companion, as the reader does. netcdf4, trajectory: every variable whole,
then the timed measurements grouped by cycle. xarray: open_dataset and load() of the whole file.
"""
import sys
import time  # noqa: F401

import netCDF4
import numpy as np
import xarray as xr

from peerloop import serve

input_path, output_path, kind, library = sys.argv[1:5]
variables = sys.argv[5].split(",") if len(sys.argv) > 5 and sys.argv[5] else []
with open(input_path, encoding="utf-8") as f:
    path = f.read().strip()


def profile_netcdf4():
    samples = 0
    with netCDF4.Dataset(path) as ds:
        present = [v for v in variables if v in ds.variables]
        flags = [v + "_QC" for v in present if v + "_QC" in ds.variables]
        for p in range(len(ds.dimensions["N_PROF"])):
            ds["LONGITUDE"][p], ds["LATITUDE"][p], ds["CYCLE_NUMBER"][p], ds["JULD_LOCATION"][p]
            rows = [ds[v][p, :] for v in present]
            for v in flags:
                ds[v][p, :]
            if rows:
                samples += int(np.count_nonzero(~np.ma.getmaskarray(rows[0])))
    return samples


def trajectory_netcdf4():
    with netCDF4.Dataset(path) as ds:
        data = {v: ds[v][:] for v in ds.variables if "N_MEASUREMENT" in ds[v].dimensions}
        index = ds["CYCLE_NUMBER_INDEX"][:]
    timed = ~np.ma.getmaskarray(data["JULD"])
    cycles = np.ma.filled(data["CYCLE_NUMBER"], -1)[timed]
    order = np.argsort(cycles, kind="stable")
    listed = set(int(c) for c in np.ma.compressed(index))
    unique, counts = np.unique(cycles[order], return_counts=True)
    return int(sum(n for c, n in zip(unique, counts) if int(c) in listed))


def xarray_load():
    with xr.open_dataset(path, decode_times=False) as ds:
        ds.load()
        if kind == "profile":
            return int(ds[variables[0]].notnull().sum())
        timed = ds["JULD"].notnull().values
        cycles = ds["CYCLE_NUMBER"].values[timed]
        listed = set(int(c) for c in ds["CYCLE_NUMBER_INDEX"].values if np.isfinite(c))
        return int(sum(1 for c in cycles if np.isfinite(c) and int(c) in listed))


def compute():
    if library == "xarray":
        return xarray_load()
    return profile_netcdf4() if kind == "profile" else trajectory_netcdf4()


def write(result):
    with open(output_path, "w") as out:
        out.write(str(result))


serve(compute, write)
