#!/usr/bin/env python3
"""The Python module's read of a large KVR file against the command line's decoding.

    /usr/bin/python3 bench/python_read_bench.py [--build build] [--points 20000000] [--runs 5] [--file PATH]

Writes (once, under /tmp) a KVR file of format 3 with build/tavrine_make_large_file,
then runs, each in a fresh process and in turn so that a load on the machine
falls on all alike:

  cli    tavrine --parse "" --stdout FILE > /dev/null: the decoding alone
         (an empty parse string prints no column, only each point's line end)
  read   reader.read(): every field, into one structured array
  xyz    reader.read(fields=["x", "y", "z"]): the three float64 coordinates

at the default thread count (every core), and prints the median wall time,
CPU time and peak resident memory of each, the ratios of read and xyz to cli,
and for the two reads the peak memory beyond the interpreter with numpy
loaded and the array the read returned.
"""
import argparse
import os
import pathlib
import statistics
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]

CHILD = """
import resource, sys, time
import numpy as np
import tavrine
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
started = time.perf_counter()
reader = tavrine.open(sys.argv[1])
points = reader.read(fields=None if sys.argv[2] == "read" else ["x", "y", "z"])
took = time.perf_counter() - started
print(took, before * 1024, points.nbytes)
"""


def run_child(command, env=None):
    """(wall seconds, CPU seconds, peak resident bytes, stdout) of a child
    process, from its own resource usage (os.wait4)."""
    started = time.perf_counter()
    with open(os.devnull, "wb") as null:
        child = subprocess.Popen(command, stdout=subprocess.PIPE if env else null, stderr=subprocess.DEVNULL,
                                 env=env)
        out = child.stdout.read() if child.stdout else b""
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
    wall = time.perf_counter() - started
    if child.returncode != 0:
        raise SystemExit(f"{command[0]} failed with status {child.returncode}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss * 1024, out.decode()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(ROOT / "build"), help="the build folder (default build/)")
    parser.add_argument("--points", type=int, default=20_000_000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--file", help="a KVR file to read instead of the one written")
    args = parser.parse_args()
    build = pathlib.Path(args.build)
    path = pathlib.Path(args.file or f"/tmp/tavrine_bench_{args.points}.kvr")
    if not path.exists():
        subprocess.run([str(build / "tavrine_make_large_file"), str(path), str(args.points)], check=True)
    env = {**os.environ, "PYTHONPATH": str(build / "python")}
    commands = {
        "cli": [str(build / "tavrine"), "--quiet", "--parse", "", "--stdout", str(path)],
        "read": [sys.executable, "-c", CHILD, str(path), "read"],
        "xyz": [sys.executable, "-c", CHILD, str(path), "xyz"],
    }
    results = {name: [] for name in commands}
    for _ in range(args.runs):
        for name, command in commands.items():
            wall, cpu, peak, out = run_child(command, env if name != "cli" else None)
            extra = None
            if name != "cli":
                # The open and read's own time (not the interpreter's start),
                # and the peak beyond the interpreter with numpy and the array.
                took, before, array = out.split()
                wall, extra = float(took), peak - int(before) - int(array)
            results[name].append((wall, cpu, peak, extra))
    median = {name: [statistics.median(r[k] for r in runs) if runs[0][k] is not None else None for k in range(4)]
              for name, runs in results.items()}
    print(f"{path}: {args.points} points, {args.runs} runs each, medians, {os.cpu_count()} cores")
    print(f"{'':6} {'wall s':>8} {'CPU s':>8} {'peak MiB':>9} {'beyond arrays MiB':>18} {'wall / cli':>10}")
    for name, (wall, cpu, peak, extra) in median.items():
        ratio = wall / median["cli"][0]
        beyond = "" if extra is None else f"{extra / 2**20:18.1f}"
        print(f"{name:6} {wall:8.3f} {cpu:8.2f} {peak / 2**20:9.0f} {beyond:>18} {ratio:10.2f}")


if __name__ == "__main__":
    main()
