#!/usr/bin/env python3
"""The command line's decoding of a large KVR survey, per point and per core.

    /usr/bin/python3 bench/decode_speed_bench.py [--build build] [--against OTHER_BUILD]
        [--points 20000000] [--threads 1] [--runs 5] [--file PATH]

Writes (once, under /tmp) the survey with build/tavrine_make_survey: format 3
in chunks of 50,000 points, whose items are the point, the GPS time and the
colour. Then runs tavrine --parse "" --stdout FILE > /dev/null (every point
decoded, only its line end printed) at the thread count given, each run a
fresh process, and prints the median wall and CPU time and the CPU time a
point. With --against, the other build's program runs in turn with this
one's, run by run, so that a load on the machine falls on both alike, and
the ratios of each pair are printed as well: on a shared machine the
pairwise CPU ratio is the figure to quote, not either time alone.
"""
import argparse
import os
import pathlib
import statistics
import subprocess
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]


def run_child(command, env):
    """(wall seconds, CPU seconds) of a child process, from its own resource
    usage (os.wait4)."""
    started = time.perf_counter()
    with open(os.devnull, "wb") as null:
        child = subprocess.Popen(command, stdout=null, stderr=subprocess.DEVNULL, env=env)
        _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - started
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        raise SystemExit(f"{command[0]} failed with status {code}")
    return wall, usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(ROOT / "build"), help="the build folder (default build/)")
    parser.add_argument("--against", help="another build folder to compare with, run by run")
    parser.add_argument("--points", type=int, default=20_000_000)
    parser.add_argument("--threads", type=int, default=1, help="0 for the default")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--file", help="a KVR file to decode instead of the survey written")
    args = parser.parse_args()
    build = pathlib.Path(args.build)
    path = pathlib.Path(args.file or f"/tmp/tavrine_survey_{args.points}.kvr")
    if not path.exists():
        subprocess.run([str(build / "tavrine_make_survey"), str(path), str(args.points)], check=True,
                       stdout=subprocess.DEVNULL)
    threads = [] if args.threads == 0 else ["--threads", str(args.threads)]
    builds = {"this": build}
    if args.against:
        builds["other"] = pathlib.Path(args.against)
    commands = {name: [str(b / "tavrine"), "--quiet", "--parse", "", *threads, "--stdout", str(path)]
                for name, b in builds.items()}
    # Each program with its own build's library, wherever its run path points.
    envs = {name: {**os.environ, "LD_LIBRARY_PATH": str(b / "libtavrine")} for name, b in builds.items()}
    results = {name: [] for name in commands}
    run_child(commands["this"], envs["this"])  # brings the file into the page cache
    for _ in range(args.runs):
        for name, command in commands.items():
            results[name].append(run_child(command, envs[name]))
    label = "default" if args.threads == 0 else str(args.threads)
    print(f"{path}: {args.points} points, threads {label}, {args.runs} runs each, medians, "
          f"{os.cpu_count()} cores, load average {os.getloadavg()[0]:.1f}")
    print(f"{'':6} {'wall s':>8} {'CPU s':>8} {'CPU ns a point':>15}")
    for name, runs in results.items():
        wall = statistics.median(r[0] for r in runs)
        cpu = statistics.median(r[1] for r in runs)
        print(f"{name:6} {wall:8.3f} {cpu:8.3f} {cpu / args.points * 1e9:15.1f}")
    if args.against:
        pairs = list(zip(results["this"], results["other"]))
        cpu_ratios = sorted(a[1] / b[1] for a, b in pairs)
        wall_ratios = sorted(a[0] / b[0] for a, b in pairs)
        print(f"this / other, pair by pair: CPU median {statistics.median(cpu_ratios):.3f} "
              f"(min {cpu_ratios[0]:.3f}, max {cpu_ratios[-1]:.3f}), "
              f"wall median {statistics.median(wall_ratios):.3f}")


if __name__ == "__main__":
    main()
