"""Peer of bench/SdnExportsBench: DataFrame.to_csv of the same long table.

Arguments: input file (the transposed spreadsheet our side wrote), output file. The table is read
outside the timing, every column as text; a run writes it with to_csv(path, sep="\\t", index=False,
header=True); the result is the written file's size.
"""
import csv
import os
import sys

import pandas as pd

from peerloop import serve

input_path, output_path = sys.argv[1], sys.argv[2]

frame = pd.read_csv(input_path, sep="\t", dtype=str, keep_default_na=False, quoting=csv.QUOTE_NONE)
table_path = output_path + ".table.txt"


def compute():
    frame.to_csv(table_path, sep="\t", index=False, header=True)
    return os.path.getsize(table_path)


def write(result):
    with open(output_path, "w") as out:
        out.write(str(result))
    os.remove(table_path)


serve(compute, write)
