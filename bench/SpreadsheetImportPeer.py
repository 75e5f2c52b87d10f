"""Peer of bench/SpreadsheetImportBench: pandas.read_csv of the same spreadsheet file.

Arguments: input file (the spreadsheet itself), output file, separator ("tab" or ","). A run reads the
whole file into a data frame; the result is its row count. Without pandas the csv module reads the
rows instead, and the first answer line says so on standard error.
"""
import sys

from peerloop import serve

input_path, output_path = sys.argv[1], sys.argv[2]
sep = "\t" if sys.argv[3] == "tab" else sys.argv[3]

try:
    import pandas as pd

    def compute():
        return len(pd.read_csv(input_path, sep=sep, quotechar='"'))
except ImportError:
    import csv

    print("pandas is missing: the csv module reads the file", file=sys.stderr)

    def compute():
        with open(input_path, newline="", encoding="utf-8") as f:
            rows = csv.reader(f, delimiter=sep, quotechar='"')
            next(rows)
            return sum(1 for _ in rows)


def write(result):
    with open(output_path, "w") as out:
        out.write(str(result))


serve(compute, write)
