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


def test_a_folder_lists_the_files_the_command_line_converts(tmp_path):
    import tavrine
    import tavrine.dask

    tree = tmp_path / "survey"
    for name in ["Z.LAS", "a.kvr", "notes.txt", "b/p.Kvr", "b/c/q.las", "a_dir/in.las", "é.las"]:
        (tree / name).parent.mkdir(parents=True, exist_ok=True)
        (tree / name).write_bytes(b"")
    for recursive in (False, True):
        listed = tavrine.dask._files(tree, recursive=recursive)
        converted = tavrine.convert([tree], recursive=recursive, output_dir=tmp_path / f"out_{recursive}")
        assert listed == [os.fsdecode(r.input) for r in converted], recursive
    assert len(tavrine.dask._files(tree, recursive=True)) == 6
