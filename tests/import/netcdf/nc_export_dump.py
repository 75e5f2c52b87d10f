#!/usr/bin/python3
"""What python3-netcdf4 and xarray read from a netCDF export file, as one JSON object.

Usage: nc_export_dump.py FILE
  "model": the data model netCDF4 reports; "dims": the dimension lengths in file order;
  "globals": the global attributes in file order; "vars": per variable in file order its type,
  dimensions, chunking, deflate settings, attributes in order and its raw values (no masking,
  fill values as stored; character variables as UTF-8 texts along their last dimension);
  "xarray": per variable the values xarray gives with CF decoding (NaN as null, times as ISO
  texts).
"""
import json
import math
import sys

import netCDF4
import numpy as np
import xarray


def plain(value):
    if isinstance(value, np.ndarray):
        return [plain(v) for v in value.tolist()]
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, (bytes, np.bytes_)):
        return value.decode("utf-8")
    if isinstance(value, np.generic):
        value = value.item()
    if isinstance(value, float) and math.isnan(value):
        return None
    return value


def char_values(var):
    raw = np.asarray(var[:])
    # One character per value when there is no string dimension.
    if not var.dimensions[-1].startswith("STRING"):
        return np.vectorize(lambda b: b.decode("utf-8", "replace") if b else "")(raw).tolist()
    return [[raw[i, j].tobytes().rstrip(b"\0").decode("utf-8") for j in range(raw.shape[1])]
            if raw.ndim == 3 else raw[i].tobytes().rstrip(b"\0").decode("utf-8")
            for i in range(raw.shape[0])]


def dump(path):
    out = {}
    with netCDF4.Dataset(path) as nc:
        nc.set_auto_maskandscale(False)
        nc.set_auto_chartostring(False)
        out["model"] = nc.data_model
        out["dims"] = [[name, len(d)] for name, d in nc.dimensions.items()]
        out["globals"] = [[name, plain(nc.getncattr(name))] for name in nc.ncattrs()]
        variables = []
        for name, var in nc.variables.items():
            item = {"name": name, "dtype": str(var.dtype), "dims": list(var.dimensions)}
            chunking = var.chunking()
            item["chunks"] = chunking if chunking == "contiguous" else list(chunking)
            filters = var.filters()
            item["deflate"] = [bool(filters.get("zlib")), int(filters.get("complevel", 0)),
                               bool(filters.get("shuffle"))]
            item["attrs"] = [[a, plain(var.getncattr(a))] for a in var.ncattrs()]
            if var.dtype == np.dtype("S1"):
                item["values"] = char_values(var)
            else:
                item["values"] = plain(np.asarray(var[:]))
            variables.append(item)
        out["vars"] = variables
    decoded = {}
    with xarray.open_dataset(path, engine="netcdf4") as ds:
        for name, var in ds.variables.items():
            if var.dtype.kind == "M":
                decoded[name] = [None if np.isnat(t) else str(np.datetime_as_string(t, unit="s"))
                                 for t in var.values.ravel()]
            elif var.dtype.kind == "f":
                decoded[name] = plain(var.values)
    out["xarray"] = decoded
    return out


if __name__ == "__main__":
    json.dump(dump(sys.argv[1]), sys.stdout, ensure_ascii=False)
