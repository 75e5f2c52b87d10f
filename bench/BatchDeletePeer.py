"""Peer of bench/BatchDeleteBench: the (cruise, station) pairs of a collection's stations read as CSV with
pandas and merged with the value lines of a deletion block, as the block matches them.

Arguments: input file (unused), output file (the number of matched pairs), the stations' CSV file, the block's
value lines (tab-separated, no header).
"""
import sys

import pandas as pd

from peerloop import serve

stations_path, lines_path = sys.argv[3], sys.argv[4]


def compute():
    stations = pd.read_csv(stations_path, dtype=str, keep_default_na=False)
    lines = pd.read_csv(lines_path, sep="\t", header=None, names=["Cruise", "Station"], dtype=str,
                        keep_default_na=False)
    lines["Cruise"] = lines["Cruise"].str.strip()
    lines["Station"] = lines["Station"].str.strip()
    return len(stations.merge(lines, on=["Cruise", "Station"], how="inner"))


def write(result):
    with open(sys.argv[2], "w") as out:
        out.write(str(result))


serve(compute, write)
