"""Peer of bench/ResourceInstallBench: the same package archive unpacked with zipfile.ZipFile.extractall into a
fresh folder, which is removed after each run (as the install leaves no staging folder behind).

Arguments: input file (unused), output file (the unpacked size in bytes), the archive, a scratch folder.
"""
import os
import shutil
import sys
import zipfile

from peerloop import serve

archive, scratch = sys.argv[3], sys.argv[4]
size = 0


def compute():
    global size
    target = os.path.join(scratch, "peer")
    with zipfile.ZipFile(archive) as zf:
        zf.extractall(target)
    size = sum(os.path.getsize(os.path.join(target, name)) for name in os.listdir(target))
    shutil.rmtree(target)
    return size


def write(result):
    with open(sys.argv[2], "w") as out:
        out.write(str(result))


serve(compute, write)
