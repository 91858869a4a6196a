"""The module works without dask: tavrine and tavrine.dask import, the
partitions are planned, and only the dask readers ask for dask."""
import os
import subprocess
import sys

CHILD = """
import sys
sys.modules["dask"] = sys.modules["pandas"] = sys.modules["distributed"] = None  # as if not installed
import tavrine, tavrine.dask
assert [p.count for p in tavrine.dask.partitions(sys.argv[1])] == [24]
with tavrine.open(sys.argv[1]) as reader:
    assert len(reader.read(fields=["z"])) == 24
try:
    tavrine.dask.read(sys.argv[1])
except ImportError:
    print("needs dask")
"""


def test_everything_but_the_dask_readers_runs_without_dask():
    done = subprocess.run([sys.executable, "-c", CHILD, os.environ["TAVRINE_SAMPLE"]], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert done.stdout == "needs dask\n"
