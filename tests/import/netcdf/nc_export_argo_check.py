#!/usr/bin/python3
"""Compares the values of Argo parameters in a profile file with those of its netCDF export.

Usage: nc_export_argo_check.py ORIGINAL EXPORT NAME...   (PRES first)
The export's variables are found by their comment, which begins with the Argo name and " |".
The profiles an import keeps (a position and at least one pressure) are the export's stations in
order; per profile the export's samples are the original levels with a pressure, in order. Prints
"profiles N" and exits 0 when every value equals, else prints the first differences and exits 1.
"""
import sys

import netCDF4
import numpy as np


def export_var(nc, name):
    for var in nc.variables.values():
        comment = getattr(var, "comment", "")
        if comment == name or comment.startswith(name + " |"):
            return var
    raise SystemExit("no export variable for " + name)


def main():
    original_path, export_path, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    problems = []
    compared = 0
    with netCDF4.Dataset(original_path) as orig, netCDF4.Dataset(export_path) as out:
        orig.set_auto_mask(True)
        out.set_auto_mask(True)
        exported = {name: export_var(out, name)[:] for name in names}
        station = 0
        for p in range(len(orig.dimensions["N_PROF"])):
            if np.ma.is_masked(orig["LONGITUDE"][p]) or np.ma.is_masked(orig["LATITUDE"][p]):
                continue
            pres = np.ma.masked_invalid(np.ma.asarray(orig["PRES"][p], dtype=np.float32))
            levels = np.nonzero(~np.ma.getmaskarray(pres))[0]
            if len(levels) == 0:
                continue
            for name in names:
                want = np.ma.masked_invalid(np.ma.asarray(orig[name][p], dtype=np.float32))[levels]
                got = exported[name][station, :len(levels)]
                same_mask = np.array_equal(np.ma.getmaskarray(want), np.ma.getmaskarray(got))
                same_values = np.array_equal(np.ma.filled(want, 0), np.ma.filled(got, 0))
                if not (same_mask and same_values):
                    problems.append("profile %d %s: %s != %s" % (p, name, want[:5], got[:5]))
                rest = exported[name][station, len(levels):]
                if np.ma.count(rest) != 0:
                    problems.append("profile %d %s: samples beyond the levels" % (p, name))
            station += 1
            compared += 1
        if station != len(out.dimensions["N_STATIONS"]):
            problems.append("%d profiles, %d stations" % (station, len(out.dimensions["N_STATIONS"])))
    print("profiles %d" % compared)
    for line in problems[:10]:
        print(line)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
