"""Peer of bench/SpreadsheetPreviewBench: the first 100 lines of a spreadsheet file read as text and the
labels line split with the csv module, as the spreadsheet file properties dialog previews them.

Arguments: input file (unused), output file (the number of labels), the spreadsheet file.
"""
import csv
import sys

from peerloop import serve

path = sys.argv[3]


def compute():
    with open(path, encoding="utf-8", newline="") as f:
        lines = [line.rstrip("\n") for _, line in zip(range(100), f)]
    labels = next(csv.reader([lines[0]], delimiter="\t", quotechar='"'))
    return len(labels)


def write(result):
    with open(sys.argv[2], "w") as out:
        out.write(str(result))


serve(compute, write)
