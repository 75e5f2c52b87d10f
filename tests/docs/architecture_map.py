#!/usr/bin/env python3
"""Checks the file map of docs/architecture.md against the sources.

Fails, naming the file, when a file that defines members of RMainWindow is not a row of the map
"The main window's files", when a row of its table of files without members defines some, or when
the map or the file column of "The main road" names a file that does not exist.
Run from anywhere:  python3 tests/docs/architecture_map.py [repository root]
"""
import glob
import os
import re
import sys

# The folders of the program's library, as docs/architecture.md orders them.
FOLDERS = ['util', 'collection', 'collops', 'science', 'derived', 'drawing', 'maps', 'gobjects',
           'datawindows', 'views', 'import', 'manager', 'ui', 'app', 'dialogs']
# A definition starts a line: a function (name followed by "("), or a static member ("=", "[", "{").
MEMBER = re.compile(r'^(?:[A-Za-z_][^;=(]*?[\s*&])?RMainWindow::~?[A-Za-z_]\w*\s*[(=\[{]')
NAMED = re.compile(r'`([^`\s]+)`')
MAP = "## The main window's files"
ROAD = '## The main road'


def member_files(root):
    found = set()
    for top in FOLDERS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for f in files:
                if not f.endswith(('.cpp', '.h')):
                    continue
                path = os.path.join(folder, f)
                with open(path, errors='replace') as text:
                    if any(MEMBER.match(line) for line in text):
                        found.add(os.path.relpath(path, root).replace(os.sep, '/'))
    return found


def section(lines, heading):
    """The lines after the heading up to the next heading of its level or above."""
    for i, line in enumerate(lines):
        if line.strip() == heading:
            body = []
            for rest in lines[i + 1:]:
                if re.match(r'#{1,2} ', rest):
                    break
                body.append(rest)
            return body
    return None


def cells(line):
    return [c.strip() for c in line.strip().strip('|').split('|')]


def in_app(name):
    """Names without a folder in the map are files of app/."""
    return name if '/' in name else 'app/' + name


def exists(root, name):
    if any(c in name for c in '*?['):
        return bool(glob.glob(os.path.join(root, name)))
    return os.path.exists(os.path.join(root, name))


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), '..', '..'))
    doc = os.path.join(root, 'docs', 'architecture.md')
    with open(doc) as text:
        lines = text.read().splitlines()
    faults = []
    body = section(lines, MAP)
    if body is None:
        print(f'docs/architecture.md: no section "{MAP[3:]}"')
        return 1

    rows = {}          # file -> whether its table says it defines no members
    without = False
    header = True
    for line in body:
        if not line.startswith('|'):
            header = True
            continue
        row = cells(line)
        if header:
            without = len(row) > 1 and 'no members' in row[1]
            header = False
            continue
        m = NAMED.fullmatch(row[0])
        if m:
            rows[in_app(m.group(1))] = without
            if len(row) < 2 or not row[1]:
                faults.append(f'{in_app(m.group(1))}: listed without what it holds')
    for line in body:
        for name in NAMED.findall(line):
            if name.endswith(('.cpp', '.h', '/')) and not exists(root, in_app(name)):
                faults.append(f'{in_app(name)}: listed in "{MAP[3:]}" but does not exist')

    for line in section(lines, ROAD) or []:
        row = cells(line) if line.startswith('|') else []
        for name in NAMED.findall(row[-1] if row else ''):
            if name.endswith(('.cpp', '.h', '/')) and not exists(root, name):
                faults.append(f'{name}: named in "{ROAD[3:]}" but does not exist')

    defining = member_files(root)
    for path in sorted(defining):
        if path not in rows:
            faults.append(f'{path}: defines RMainWindow members but is missing from "{MAP[3:]}"')
        elif rows[path]:
            faults.append(f'{path}: defines RMainWindow members but is listed as holding none')

    for fault in faults:
        print(f'docs/architecture.md: {fault}')
    if not faults:
        print(f'docs/architecture.md: {len(defining)} files define RMainWindow members, all in the map')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
