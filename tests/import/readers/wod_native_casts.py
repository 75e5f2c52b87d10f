#!/usr/bin/python3
"""The casts of a World Ocean Database native ASCII file, decoded on their own terms.

Usage: wod_native_casts.py FILE
For every cast with levels: a line "CAST <cast number> <latitude> <longitude> <levels>", then one
line per variable code of the record, depth (code 0) first: "VAR <code>" and, per level,
"<value>/<flag digit>" with the value empty when missing. Fields: C(n) characters, D(n) a signed
integer of n characters, I a one-digit length and D(length), F three digits s, t, p and D(t)
scaled by 10^-p; "-" in place of a length or of s marks a missing value. Line breaks may fall
anywhere inside a record; every record starts on a new line.
"""
import sys


class Record:
    def __init__(self, text, at):
        self.text = text
        self.at = at

    def char(self):
        # Up to two line-break characters in front of a character are skipped.
        for _ in range(2):
            if self.at < len(self.text) and self.text[self.at] in "\r\n":
                self.at += 1
        if self.at >= len(self.text):
            raise EOFError
        c = self.text[self.at]
        self.at += 1
        return c

    def chars(self, n):
        return "".join(self.char() for _ in range(n))

    def digits(self, n):
        raw = self.chars(n)
        sign, body = 1, raw
        if raw[:1] == "-":
            sign, body = -1, raw[1:]
        elif raw[:1] == " ":
            body = raw[1:]
        return sign * int(body.strip() or "0")

    def counted(self):
        n = self.char()
        return None if n == "-" else self.digits(int(n))

    def scaled(self):
        s = self.char()
        if s == "-":
            return None
        t, p = int(self.char()), int(self.char())
        return self.digits(t) / 10 ** p

    def skip_line(self):
        while self.at < len(self.text) and self.text[self.at] not in "\r\n":
            self.at += 1


def cast(r):
    version = r.char()
    if version < "A":
        r.at -= 1
    letter = version >= "A"
    r.counted()  # bytes
    number = r.counted()
    r.chars(2)  # country
    r.counted()  # cruise
    r.digits(4), r.digits(2), r.digits(2)
    r.scaled()  # time
    lat, lon = r.scaled(), r.scaled()
    levels = r.counted() or 0
    profile_type = r.digits(1)
    codes = [0]
    for _ in range(r.digits(2)):
        codes.append(r.counted())
        r.digits(1)
        if letter:
            for _ in range(r.counted()):
                r.counted(), r.scaled()
    if (r.counted() or 0) > 0:  # character data
        for _ in range(r.digits(1)):
            kind = r.digits(1)
            if kind in (1, 2):
                r.chars(r.digits(2))
            elif kind == 3:
                for _ in range(r.digits(2)):
                    r.counted(), r.counted()
    if (r.counted() or 0) > 0:  # secondary header
        for _ in range(r.counted()):
            r.counted(), r.scaled()
    if (r.counted() or 0) > 0:  # biological header
        for _ in range(r.counted()):
            r.counted(), r.scaled()
        for _ in range(r.counted()):
            for _ in range(r.counted()):
                r.counted(), r.scaled(), r.digits(1)
                if letter:
                    r.digits(1)
    columns = {code: [] for code in codes}
    for _ in range(levels):
        if profile_type == 0 or version == "C":
            depth = r.scaled()
            flag = r.digits(1)
            if letter:
                r.digits(1)
            columns[0].append((depth, flag))
        for code in codes[1:]:
            value = r.scaled()
            flag = None
            if value is not None:
                flag = r.digits(1)
                if letter:
                    r.digits(1)
            columns[code].append((value, flag))
    r.skip_line()
    return number, lat, lon, levels, codes, columns


def main(path):
    text = open(path, "rb").read().decode("latin-1")
    r = Record(text, 0)
    while r.at < len(text):
        while r.at < len(text) and text[r.at] in "\r\n":
            r.at += 1
        if r.at >= len(text):
            break
        try:
            number, lat, lon, levels, codes, columns = cast(r)
        except EOFError:
            break
        if levels == 0:
            continue
        print("CAST %d %r %r %d" % (number, lat, lon, levels))
        for code in codes:
            cells = ["%s/%s" % ("" if v is None else repr(v), "" if f is None else f) for v, f in columns[code]]
            print(" ".join(["VAR", str(code)] + cells))


if __name__ == "__main__":
    main(sys.argv[1])
