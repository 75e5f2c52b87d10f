#!/usr/bin/python3
"""The values an Argo import should store, read with netCDF4 on its own terms.

Usage: argo_values.py ACTION FILE NAME...   (121 profiles, 126 CORA, 122 trajectory)
For every station argo_stations.py lists and every NAME, one line: the station label, NAME,
then for each sample (profile levels, or the timed measurements of a cycle, in file order)
"value/flag", the value empty when missing, the flag the character of NAME_QC ("-" when the
file has no such variable). Times of a trajectory are decimal years.
"""
import datetime
import os
import sys

import netCDF4
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import argo_stations  # noqa: E402


def decimal_year(var, value):
    when = netCDF4.num2date(float(value), var.units, only_use_cftime_datetimes=False,
                            only_use_python_datetimes=True)
    start = datetime.datetime(when.year, 1, 1)
    end = datetime.datetime(when.year + 1, 1, 1)
    return when.year + (when - start).total_seconds() / (end - start).total_seconds()


def flag_text(raw):
    if np.ma.is_masked(raw):
        return " "
    raw = np.ma.getdata(raw)
    if isinstance(raw, (bytes, np.bytes_)):
        return raw.decode("latin-1") or " "
    return str(int(raw))


def samples(ds, name, row, indexes, time, cache):
    """The "value/flag" fields of NAME at the indexes of one station's row."""
    def values(var_name):
        # Each variable read whole once.
        if var_name not in cache:
            cache[var_name] = ds[var_name][:] if var_name in ds.variables else None
        return cache[var_name]
    var, qc = values(name), values(name + "_QC")
    shaped = name in ds.variables and ds[name].dimensions == row[0]
    qc_shaped = qc is not None and ds[name + "_QC"].dimensions == row[0]
    fields = []
    for i in indexes:
        value = ""
        if shaped:
            v = var[row[1] + (i,)]
            if not np.ma.is_masked(v) and np.isfinite(float(v)):
                value = repr(decimal_year(ds[name], v)) if time else repr(float(v))
        flag = flag_text(qc[row[1] + (i,)]) if qc_shaped else "-"
        fields.append("%s/%s" % (value, flag))
    return fields


def main():
    action, path, names = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    with netCDF4.Dataset(path) as ds:
        ds.set_auto_mask(True)
        if action == 122:
            stations = [(("N_MEASUREMENT",), (), label, members)
                        for _, label, _, _, _, members in argo_stations.trajectory_stations(ds)]
        else:
            stations = [(("N_PROF", "N_LEVELS"), (p,), label, levels)
                        for p, label, _, _, _, levels in argo_stations.profile_stations(ds, action)]
        cache = {}
        for dims, at, label, indexes in stations:
            for name in names:
                time = action == 122 and name in ("JULD", "JULD_ADJUSTED")
                print("\t".join([label, name] + samples(ds, name, (dims, at), indexes, time, cache)))


if __name__ == "__main__":
    main()
