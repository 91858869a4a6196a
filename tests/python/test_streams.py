"""A file read through a pipe, which cannot seek (tavrine.open("/dev/stdin")):
blocks go on where the last one ended, and a read back raises tavrine.Error."""
import fcntl
import os
import threading

import numpy as np
import pytest

import tavrine
from las_bytes import las_file
from test_reader import largest_kvr


def las_path(folder):
    path = folder / "f.las"
    path.write_bytes(las_file(5_000))
    return path


FILES = {"kvr": lambda folder: largest_kvr(), "las": las_path}


@pytest.fixture(params=FILES.values(), ids=FILES.keys())
def piped(request, tmp_path):
    """(the file's path, a path that reads the same bytes through a pipe whose writer has closed)."""
    path = request.param(tmp_path)
    data = path.read_bytes()
    read_end, write_end = os.pipe()
    fcntl.fcntl(write_end, fcntl.F_SETPIPE_SZ, len(data))
    os.write(write_end, data)
    os.close(write_end)
    yield path, f"/proc/self/fd/{read_end}"
    os.close(read_end)


@pytest.mark.parametrize("block", [1_000, 4_096, 7_777])
def test_blocks_of_a_pipe_are_the_points_of_the_file(piped, block):
    path, pipe = piped
    with tavrine.open(path) as reader:
        whole = reader.read()
    with tavrine.open(pipe) as reader:
        blocks = list(reader.iter(block))
    assert np.array_equal(np.concatenate(blocks), whole)


def test_xyz_in_blocks_and_a_jump_forward(piped):
    path, pipe = piped
    with tavrine.open(path) as reader:
        whole = reader.xyz()
    with tavrine.open(pipe) as reader:
        first = reader.xyz(0, 1_000)
        further = reader.xyz(1_500, 500)
        rest = reader.xyz(2_000)
    assert np.array_equal(first, whole[:1_000])
    assert np.array_equal(further, whole[1_500:2_000])
    assert np.array_equal(rest, whole[2_000:])


def test_a_read_back_raises_and_the_pipe_reads_on(piped):
    path, pipe = piped
    with tavrine.open(path) as reader:
        whole = reader.read()
    with tavrine.open(pipe) as reader:
        reader.read(0, 100)
        for start in (0, 99):
            with pytest.raises(tavrine.Error) as back:
                reader.read(start, 10)
            assert not isinstance(back.value, tavrine.IncompleteFileError)
            assert str(back.value).startswith(f"ERROR: cannot go back to point {start} of a stream that cannot seek")
        assert np.array_equal(reader.read(100, 50), whole[100:150])


@pytest.mark.parametrize("call", ["read", "xyz"])
def test_a_pipe_of_more_points_than_the_first_arrays_hold(tmp_path, call):
    # A pipe tells no size: the arrays start small and grow with the points.
    data = las_file(150_000)
    (tmp_path / "f.las").write_bytes(data)
    with tavrine.open(tmp_path / "f.las") as reader:
        whole = getattr(reader, call)()
    read_end, write_end = os.pipe()

    def feed():
        with os.fdopen(write_end, "wb") as pipe:
            pipe.write(data)

    feeder = threading.Thread(target=feed)
    feeder.start()
    try:
        with tavrine.open(f"/proc/self/fd/{read_end}") as reader:
            piped = getattr(reader, call)()
    finally:
        os.close(read_end)  # a writer left alone would wait for ever
        feeder.join()
    assert np.array_equal(piped, whole)
