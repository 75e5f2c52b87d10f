"""Peer of bench/NetCdfExportBench: Debian's python3-xarray writing the same arrays with python3-netcdf4.

Arguments: input file, output file. The input holds three int32 (stations, samples, variables), then
the float32 values of every variable (stations x samples, -1e10 missing), then their int8 flags. The
Dataset is built once, outside the timing; each run writes it with Dataset.to_netcdf as a netCDF-4
file, every variable deflated at level 5 with shuffle in chunks of 10 stations and all samples.
"""
import sys

import numpy as np
import xarray

from peerloop import serve

input_path, output_path = sys.argv[1], sys.argv[2]

with open(input_path, "rb") as f:
    stations, samples, variables = np.frombuffer(f.read(12), dtype=np.int32)
    size = int(stations) * int(samples)
    values = np.frombuffer(f.read(4 * size * variables), dtype=np.float32).reshape(variables, stations, samples)
    flags = np.frombuffer(f.read(size * variables), dtype=np.int8).reshape(variables, stations, samples)

dims = ("N_STATIONS", "N_SAMPLES")
data = {}
encoding = {}
chunks = (min(10, int(stations)), int(samples))
for k in range(variables):
    name = "var%d" % (k + 1)
    data[name] = (dims, values[k])
    data[name + "_qc"] = (dims, flags[k])
    encoding[name] = {"zlib": True, "complevel": 5, "shuffle": True, "chunksizes": chunks,
                      "_FillValue": np.float32(-1e10)}
    encoding[name + "_qc"] = {"zlib": True, "complevel": 5, "shuffle": True, "chunksizes": chunks,
                              "_FillValue": np.int8(49)}
dataset = xarray.Dataset(data)


def compute():
    dataset.to_netcdf(output_path, engine="netcdf4", format="NETCDF4", encoding=encoding)
    return output_path


def write(result):
    pass


serve(compute, write)
