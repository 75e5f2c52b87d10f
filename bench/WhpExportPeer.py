"""Peer of bench/WhpExportBench: DataFrame.to_csv of the same table.

Arguments: input file (the WHP exchange bottle file our side wrote), output file. The table is read
outside the timing: the station columns and the flag columns as strings, the values as float64 with
-999 missing. A run writes it with to_csv(sep=",", index=False, na_rep="-999", float_format="%.4f");
the result is the written file's size.
"""
import os
import sys

import pandas as pd

from peerloop import serve

input_path, output_path = sys.argv[1], sys.argv[2]

with open(input_path, encoding="utf-8") as f:
    skip = 0
    for line in f:
        if line.startswith("EXPOCODE"):
            break
        skip += 1
    header = line.rstrip("\n").split(",")

station_columns = header[:header.index("CTDPRS")]
text_columns = {name: str for name in header if name in station_columns or name.endswith("_FLAG_W")}
# The units line goes; END_DATA is no row.
frame = pd.read_csv(input_path, sep=",", skiprows=list(range(skip)) + [skip + 1], dtype=text_columns,
                    keep_default_na=False, na_values={name: ["-999"] for name in header if name not in text_columns},
                    skipfooter=1, engine="python")
table_path = output_path + ".table.csv"


def compute():
    frame.to_csv(table_path, sep=",", index=False, na_rep="-999", float_format="%.4f")
    return os.path.getsize(table_path)


def write(result):
    with open(output_path, "w") as out:
        out.write(str(result))
    os.remove(table_path)


serve(compute, write)
