"""The command loop of the Python peers of the benchmarks (see bench/PythonPeer.h).

The peer answers "ready" once its data is loaded; then each line "run" computes the result once and
answers the seconds that took by the clock and the processor seconds of the process, and "write"
writes the last result and answers "written".
"""
import sys
import time


def serve(compute, write):
    result = None
    print("ready", flush=True)
    for line in sys.stdin:
        command = line.strip()
        if command == "run":
            start = time.perf_counter()
            cpu = time.process_time()
            result = compute()
            print(repr(time.perf_counter() - start), repr(time.process_time() - cpu), flush=True)
        elif command == "write":
            write(result)
            print("written", flush=True)
