"""Peer of bench/SpreadsheetExportBench: DataFrame.to_csv of the same table.

Arguments: input file (the spreadsheet exchange file our side wrote), output file. The table is read
outside the timing: the numbers as float64, the flag and meta columns as strings. A run writes it with
to_csv(sep="\\t", index=False, float_format="%.6g", na_rep=""); the result is the written file's size.
"""
import os
import sys

import pandas as pd

from peerloop import serve

input_path, output_path = sys.argv[1], sys.argv[2]

with open(input_path, encoding="utf-8") as f:
    skip = 0
    for line in f:
        if not line.startswith("//"):
            break
        skip += 1
    header = line.rstrip("\n").split("\t")

# Meta columns, flag columns and the sample flags are texts; the data columns numbers.
meta_count = header.index("Depth [m]")
text_columns = {name: str for i, name in enumerate(header) if i < meta_count or name.startswith(("QF", "QV:"))}
frame = pd.read_csv(input_path, sep="\t", skiprows=skip, dtype=text_columns, keep_default_na=False,
                    na_values={name: [""] for name in header if name not in text_columns})
table_path = output_path + ".table.txt"


def compute():
    frame.to_csv(table_path, sep="\t", index=False, float_format="%.6g", na_rep="")
    return os.path.getsize(table_path)


def write(result):
    with open(output_path, "w") as out:
        out.write(str(result))
    os.remove(table_path)


serve(compute, write)
