"""Peer of bench/ArgoFilesImportBench: a folder of Argo profile files read into one pandas table.

Run as a whole process, as a user would script it: /usr/bin/python3 ArgoFilesImportPeer.py DIR.
Every profile of every file gives one row per level with a pressure: the platform, cycle, time and
position, and every core variable the file holds (original, adjusted and their "_QC" flags). The
columns are gathered file by file and the table is made once at the end. Prints the rows of the table.
"""
import glob
import os
import sys

import netCDF4
import numpy as np
import pandas as pd

VARIABLES = ["PRES", "PRES_ADJUSTED", "TEMP", "TEMP_ADJUSTED", "PSAL", "PSAL_ADJUSTED"]
META = ["PLATFORM_NUMBER", "CYCLE_NUMBER", "JULD", "LATITUDE", "LONGITUDE"]


def main(folder):
    columns = {name: [] for name in META}
    for name in VARIABLES:
        columns[name] = []
        columns[name + "_QC"] = []
    for path in sorted(glob.glob(os.path.join(folder, "*.nc"))):
        with netCDF4.Dataset(path) as ds:
            pres = ds["PRES"][:]
            for p in range(pres.shape[0]):
                rows = ~np.ma.getmaskarray(pres[p])
                n = int(rows.sum())
                platform = b"".join(np.ma.filled(ds["PLATFORM_NUMBER"][p], b" ")).decode("latin-1").strip()
                columns["PLATFORM_NUMBER"].append(np.full(n, platform, dtype=object))
                columns["CYCLE_NUMBER"].append(np.full(n, int(ds["CYCLE_NUMBER"][p])))
                for name in ("JULD", "LATITUDE", "LONGITUDE"):
                    columns[name].append(np.full(n, float(ds[name][p])))
                for name in VARIABLES:
                    if name in ds.variables:
                        values = np.ma.filled(ds[name][p].astype(float), np.nan)[rows]
                        flags = np.ma.filled(ds[name + "_QC"][p], b" ")[rows].astype("U1")
                    else:
                        values = np.full(n, np.nan)
                        flags = np.full(n, " ")
                    columns[name].append(values)
                    columns[name + "_QC"].append(flags)
    table = pd.DataFrame({name: np.concatenate(parts) for name, parts in columns.items()})
    print(len(table))


main(sys.argv[1])
