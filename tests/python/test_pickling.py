"""Every exception the module raises crosses a process boundary (pickle, as
multiprocessing sends it) with its message and attributes."""
import multiprocessing
import os
import pickle
import shutil

import numpy as np
import pytest

import tavrine
from las_bytes import las_file

SAMPLE = os.environ["TAVRINE_SAMPLE"]


def cut_file(folder):
    path = folder / "cut.las"
    path.write_bytes(las_file(40, claimed=100))
    return path


def read_cut(folder):
    with tavrine.open(cut_file(folder)) as reader:
        reader.read()


def read_cut_xyz(folder):
    with tavrine.open(cut_file(folder)) as reader:
        reader.xyz()


def open_not_las(folder):
    (folder / "notes.las").write_bytes(b"LASX" + bytes(400))
    tavrine.open(folder / "notes.las")


def open_missing(folder):
    tavrine.open(folder / "missing.las")


def open_folder(folder):
    tavrine.open(folder)


def read_past_the_end(folder):
    with tavrine.open(SAMPLE) as reader:
        reader.read(20, 10)


def convert_refused(folder):
    tavrine.convert(SAMPLE, precision="km")


def convert_into_a_file(folder):
    (folder / "file").write_bytes(b"")
    tavrine.convert(SAMPLE, output_dir=folder / "file" / "below")


RAISERS = [read_cut, read_cut_xyz, open_not_las, open_missing, open_folder, read_past_the_end, convert_refused,
           convert_into_a_file]


def raised_by(raiser, folder):
    with pytest.raises(Exception) as caught:
        raiser(folder)
    return caught.value


def same_attributes(error, other):
    assert type(other) is type(error)
    assert str(other) == str(error)
    assert other.args == error.args
    for name in ("errno", "strerror", "filename"):
        assert getattr(other, name, None) == getattr(error, name, None), name
    if hasattr(error, "points"):
        assert np.array_equal(other.points, error.points)
        assert other.points.dtype == error.points.dtype


@pytest.mark.parametrize("raiser", RAISERS, ids=lambda f: f.__name__)
def test_an_exception_survives_pickle(tmp_path, raiser):
    error = raised_by(raiser, tmp_path)
    same_attributes(error, pickle.loads(pickle.dumps(error)))


def test_a_pool_worker_that_meets_a_cut_file_reports_it(tmp_path):
    # The pool unpickles what its worker raised: an exception that cannot be
    # unpickled left the pool waiting for ever.
    with multiprocessing.get_context("spawn").Pool(1) as pool:
        pending = pool.apply_async(read_cut, (tmp_path,))
        with pytest.raises(tavrine.IncompleteFileError) as caught:
            pending.get(timeout=120)  # only against a hang: the answer comes in well under a second
    assert len(caught.value.points) == 40
    assert str(caught.value) == "WARNING: end-of-file after 40 of 100 points"
