"""One reader shared by Python threads that read at once (the interpreter is
released while they decode): each thread gets its own points."""
import threading

import numpy as np
import pytest

import tavrine
from las_bytes import las_file
from test_reader import largest_kvr


def las_of_many_points(folder):
    path = folder / "many.las"
    path.write_bytes(las_file(50_000))
    return path


@pytest.mark.parametrize("threads", [1, 2])
@pytest.mark.parametrize("make", [lambda folder: largest_kvr(), las_of_many_points], ids=["kvr", "las"])
def test_two_threads_reading_halves_of_one_reader_get_their_points(tmp_path, make, threads):
    path = make(tmp_path)
    with tavrine.open(path, threads=1) as alone:
        whole = alone.read()
    half = len(whole) // 2
    shares = [(0, half), (half, len(whole) - half)]
    got = {share: [] for share in shares}
    errors = []
    start = threading.Barrier(len(shares))

    with tavrine.open(path, threads=threads) as shared:
        def read_again_and_again(share):
            try:
                start.wait()
                for _ in range(10):
                    got[share].append(shared.read(*share))
            except Exception as error:  # noqa: BLE001 - reported by the main thread
                errors.append(error)

        workers = [threading.Thread(target=read_again_and_again, args=(share,)) for share in shares]
        for worker in workers:
            worker.start()
        for worker in workers:
            worker.join()

    assert errors == []
    for (first, count), reads in got.items():
        assert len(reads) == 10
        for points in reads:
            assert np.array_equal(points, whole[first:first + count])
