"""Reads a WHP exchange bottle file or a zip archive of CTD files with the csv module alone,
checks its structure and prints what it holds as JSON: first line, comment lines, header
block, column and units lines, the data rows and whether the text ends with a line end.

As an exchange reader does, it refuses a column named twice, a flag column that does not follow
its parameter, a flag that is no WOCE code, and a missing value (-999) flagged as a measured one
(bottle codes 2, 3, 4, 6, 7, 8; CTD codes 1, 2, 3, 4, 6, 7)."""
import csv
import io
import json
import sys
import zipfile


class Invalid(Exception):
    pass


def read_exchange(text, kind):
    lines = text.split("\n")
    if not lines[0].startswith(kind + ","):
        raise Invalid("first line %r does not begin with %s," % (lines[0], kind))
    i = 1
    comments = []
    while i < len(lines) and lines[i].startswith("#"):
        comments.append(lines[i])
        i += 1
    headers = {}
    if kind == "CTD":
        if i >= len(lines) or not lines[i].startswith("NUMBER_HEADERS = "):
            raise Invalid("no NUMBER_HEADERS line")
        count = int(lines[i].split("=", 1)[1])
        for line in lines[i + 1:i + count]:
            key, value = line.split(" = ", 1)
            headers[key] = value
        i += count
    if i + 1 >= len(lines):
        raise Invalid("no column and units lines")
    columns = next(csv.reader([lines[i]]))
    units = next(csv.reader([lines[i + 1]]))
    if len(units) != len(columns):
        raise Invalid("%d units for %d columns" % (len(units), len(columns)))
    rest = lines[i + 2:]
    if "END_DATA" not in rest:
        raise Invalid("no END_DATA")
    end = rest.index("END_DATA")
    if any(line for line in rest[end + 1:]):
        raise Invalid("text after END_DATA")
    rows = list(csv.reader(io.StringIO("\n".join(rest[:end]))))
    for n, row in enumerate(rows):
        if len(row) != len(columns):
            raise Invalid("data line %d has %d fields for %d columns" % (n + 1, len(row), len(columns)))
    check_columns_and_flags(columns, rows, kind)
    return {"first": lines[0], "comments": comments, "headers": headers, "columns": columns,
            "units": units, "rows": rows, "endsWithLineEnd": text.endswith("\n")}


MEASURED = {"BOTTLE": set("234678"), "CTD": set("123467")}


def check_columns_and_flags(columns, rows, kind):
    names = [c.strip() for c in columns]
    seen = set()
    for name in names:
        if name in seen:
            raise Invalid("column %s twice" % name)
        seen.add(name)
    for i, name in enumerate(names):
        if not name.endswith("_FLAG_W"):
            continue
        if i == 0 or names[i - 1] != name[:-len("_FLAG_W")]:
            raise Invalid("flag column %s does not follow its parameter" % name)
        for n, row in enumerate(rows):
            flag = row[i].strip()
            if len(flag) != 1 or flag not in "123456789":
                raise Invalid("data line %d: %s is %r, no WOCE flag" % (n + 1, name, flag))
            if row[i - 1].strip() == "-999" and flag in MEASURED[kind]:
                raise Invalid("data line %d: missing %s flagged %s" % (n + 1, names[i - 1], flag))


def main(path):
    if path.lower().endswith(".zip"):
        with zipfile.ZipFile(path) as archive:
            entries = []
            for info in archive.infolist():
                text = archive.read(info).decode("utf-8")
                entry = read_exchange(text, "CTD")
                entry["name"] = info.filename
                entry["compressType"] = info.compress_type
                entries.append(entry)
        result = {"entries": entries}
    else:
        with open(path, "rb") as f:
            data = f.read()
        if data.startswith(b"\xef\xbb\xbf"):
            raise Invalid("byte-order mark")
        result = read_exchange(data.decode("utf-8"), "BOTTLE")
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except Invalid as e:
        sys.stderr.write("invalid: %s\n" % e)
        sys.exit(1)
