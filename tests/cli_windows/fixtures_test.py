#!/usr/bin/env python3
"""The Windows command line over every case of the reference and damaged fixtures.

    fixtures_test.py --emulator RUN.SH --binary tavrine.exe [--linux tavrine] [--jobs N] SET_DIR...

Each case runs tavrine.exe through the emulator (Wine) in a fresh folder holding copies of its inputs,
named relative to that folder, with the case's options. Every output must have the expected bytes
(the manifest's rules, as check_fixtures.py applies them: "ok" and "writer_failed" outputs equal their
expected file, "open_failed" leaves no output; the exit status is 0 when every input is "ok", else 1,
or 1 where the points end early). With --linux, the Linux build runs the case too, in a folder of its
own, and the two must agree byte for byte: outputs, standard output, standard error and exit status.
Prints one line per failing case and a last line of counts; exits 1 when any case failed.
"""

import argparse
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile


def run(command, folder, timeout):
    proc = subprocess.run(command, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=timeout)
    return proc.returncode, proc.stdout, proc.stderr


def prepared(case, root):
    folder = tempfile.mkdtemp(prefix="tavrine_wine_case_")
    names = []
    for rel in case["inputs"]:
        name = os.path.basename(rel)
        shutil.copyfile(os.path.join(root, rel), os.path.join(folder, name))
        names.append(name)
    for before in case.get("before", []):
        shutil.copyfile(os.path.join(root, before["source"]), os.path.join(folder, before["file"]))
    return folder, names


def outputs_of(folder):
    """Every file the run left, with its bytes."""
    found = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            found[name] = f.read()
    return found


def check_against_manifest(case, root, folder, status, out, err):
    fails = []
    if case["mode"] == "info":
        with open(os.path.join(root, case["expected_stdout"]), "rb") as f:
            want = f.read().replace(b"\r\n", b"\n")
        got = out.replace(b"\r\n", b"\n")
        got = got[got.find(b"\n") + 1:] if b"\n" in got else b""
        if not want.endswith(b"\n") and got.endswith(b"\n"):
            got = got[:-1]
        if got != want:
            fails.append("standard output differs from %s" % case["expected_stdout"])
        if status not in (0, 1):
            fails.append("exit status %d" % status)
        return fails
    want_status = 0 if all(e["status"] == "ok" for e in case["expect"]) else 1
    if status != want_status and not (b"WARNING: end-of-file" in err and status == 1):
        fails.append("exit status %d, expected %d" % (status, want_status))
    for e in case["expect"]:
        if e["status"] == "open_failed":
            stem = e["input"][:-3]
            made = [stem + x for x in ("pts", "ptx", "txt") if os.path.exists(os.path.join(folder, stem + x))]
            if made:
                fails.append("%s: open should fail, but %s was written" % (e["input"], ", ".join(made)))
            continue
        with open(os.path.join(root, e["expected"]), "rb") as f:
            want = f.read()
        path = os.path.join(folder, e["output"])
        if not os.path.exists(path):
            fails.append("%s: %s not written" % (e["input"], e["output"]))
            continue
        with open(path, "rb") as f:
            if f.read() != want:
                fails.append("%s: %s differs from %s" % (e["input"], e["output"], e["expected"]))
    return fails


# The one text whose digits vary from run to run: the seconds of the closing
# line ("took 0.1 secs.", or the counts first and then "- took 0.1 secs.").
TOOK = re.compile(rb"took [0-9]+\.[0-9] secs\.")


def without_time(printed):
    return TOOK.sub(b"took ... secs.", printed)


def check_case(case, root, windows, linux, timeout):
    folder, names = prepared(case, root)
    try:
        status, out, err = run(windows + case["args"] + names, folder, timeout)
        fails = check_against_manifest(case, root, folder, status, out, err)
        if linux:
            linux_folder, _ = prepared(case, root)
            try:
                linux_run = run([linux] + case["args"] + names, linux_folder, timeout)
                if (status, out, without_time(err)) != (linux_run[0], linux_run[1], without_time(linux_run[2])):
                    fails.append("the Linux build says otherwise: status %d and %d, standard error %r and %r"
                                 % (status, linux_run[0], err[:200], linux_run[2][:200]))
                if outputs_of(folder) != outputs_of(linux_folder):
                    fails.append("the Linux build leaves other files: %s and %s"
                                 % (sorted(outputs_of(folder)), sorted(outputs_of(linux_folder))))
            finally:
                shutil.rmtree(linux_folder, ignore_errors=True)
        return fails
    except subprocess.TimeoutExpired:
        return ["no end after %d s" % timeout]
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--emulator", required=True)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--linux", help="the Linux build's tavrine, compared with when it exists")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--timeout", type=int, default=300)
    parser.add_argument("sets", nargs="+")
    options = parser.parse_args()
    windows = [os.path.abspath(options.emulator), os.path.abspath(options.binary)]
    linux = os.path.abspath(options.linux) if options.linux and os.path.exists(options.linux) else None
    print("comparing with the Linux build %s" % linux if linux else "no Linux build to compare with")

    jobs = []
    for root in options.sets:
        with open(os.path.join(root, "manifest.json")) as f:
            for case in json.load(f)["cases"]:
                jobs.append((os.path.basename(os.path.normpath(root)), root, case))
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=options.jobs) as pool:
        futures = [(name, case, pool.submit(check_case, case, root, windows, linux, options.timeout))
                   for name, root, case in jobs]
        counts = {}
        for set_name, case, future in futures:
            fails = future.result()
            passed, total = counts.get(set_name, (0, 0))
            counts[set_name] = (passed + (0 if fails else 1), total + 1)
            if fails:
                failed += 1
                print("FAIL %s/%s" % (set_name, case["name"]))
                for text in fails:
                    print("     " + text)
    for set_name, (passed, total) in counts.items():
        print("%s: %d of %d cases give the expected bytes%s" % (set_name, passed, total,
                                                               " and the Linux build's" if linux else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
