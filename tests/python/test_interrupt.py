"""Ctrl-C (SIGINT) stops a long call of the module and raises KeyboardInterrupt,
leaving no temporary output. The file in progress comes through a pipe (a
FIFO) that this test fills, and goes on for as long as anyone reads it: the
call can end early only by the interrupt. The points are written in step
with the child, so that the signal comes once the call is under way."""
import os
import signal
import subprocess
import sys

import pytest

from las_bytes import header, las_file, records

SAMPLE_POINTS = 1_000
# Points the pipe carries before the interrupt: far more than the child's
# buffers hold, so that the child is reading them when it comes.
BEFORE_INTERRUPT = records(200_000)
BLOCK = records(50_000)
# Far more than any call lets through after the interrupt; a call that
# ignores it meets the end of the points there, and says "finished".
GIVE_UP_AFTER = 8 << 30

CHILD = """
import sys
import tavrine
fifo, out, call = sys.argv[1:4]
try:
    if call == "convert":
        tavrine.convert([out + "/../first.las", fifo, out + "/../later.las"], output_dir=out)
    else:
        reader = tavrine.open(fifo, threads=1)
        print("reading", flush=True)
        eval(call)
    print("finished", flush=True)
except KeyboardInterrupt:
    print("interrupted", flush=True)
except Exception as error:
    print("finished with", type(error).__name__, error, flush=True)
"""

CALLS = {
    # One call reading on and on (to a block far on, or a whole that grows).
    "read_far_on": "reader.read(10**9, 10)",
    "xyz_far_on": "reader.xyz(10**9, 10)",
    "read": "reader.read()",
    "iter": "sum(len(block) for block in reader.iter(10**8))",
    "convert": "convert",
}


@pytest.mark.parametrize("call", CALLS.values(), ids=CALLS.keys())
def test_sigint_stops_the_call_with_keyboard_interrupt(tmp_path, call):
    (tmp_path / "first.las").write_bytes(las_file(SAMPLE_POINTS))
    (tmp_path / "later.las").write_bytes(las_file(SAMPLE_POINTS))
    fifo = tmp_path / "piped.las"
    os.mkfifo(fifo)
    out = tmp_path / "out"
    out.mkdir()
    # A writer before the child opens the pipe: a conversion opens it without
    # waiting for one, and a pipe nobody writes to reads as empty. Opened for
    # reading too, so that this open does not wait for the child either.
    holder = open(os.open(fifo, os.O_RDWR), "wb")
    child = subprocess.Popen([sys.executable, "-c", CHILD, str(fifo), str(out), call], stdout=subprocess.PIPE,
                             text=True)
    written = 0
    try:
        with holder:
            holder.write(header(4_000_000_000))
            holder.flush()
            if call != "convert":
                assert child.stdout.readline() == "reading\n"
            # Returns once the child read all but what the pipe holds: it is
            # inside the call now, holding the pipe's read end.
            holder.write(BEFORE_INTERRUPT)
            holder.flush()
            # A writer alone, opened before the holder goes so that the pipe
            # never lacks one: it breaks when the child stops reading.
            pipe = open(fifo, "wb")
        with pipe:
            child.send_signal(signal.SIGINT)
            while written < GIVE_UP_AFTER:
                pipe.write(BLOCK)
                written += len(BLOCK)
    except BrokenPipeError:
        pass  # the child stopped reading
    said, _ = child.communicate()

    assert said.splitlines()[-1] == "interrupted"
    assert written < GIVE_UP_AFTER
    # convert: the file before the pipe stays converted, no output of the
    # pipe's (not even a hidden temporary one), nothing of the file after.
    assert sorted(os.listdir(out)) == (["first.pts"] if call == "convert" else [])
