"""read(fields=...) and iter(block, fields=...) store the named fields alone,
in the order named, with the values of a whole read."""
import os
import pathlib
import tracemalloc

import numpy as np
import pytest

import tavrine

SAMPLE = pathlib.Path(os.environ["TAVRINE_SAMPLE"])


@pytest.mark.parametrize("fields", [["x", "y", "z"], ["classification"], ["z", "X", "red", "gps_time"],
                                    ["printed_classification", "classification_flags"]])
def test_some_fields_are_those_of_the_whole_read(fidelity_files, fields):
    folder, _ = fidelity_files
    with tavrine.open(folder / "format3.kvr") as reader:
        whole = reader.read(fields=reader.fields)
        some = reader.read(fields=fields)
        blocks = list(reader.iter(37, fields=fields))
        middle = reader.read(45, 50, fields=fields)
    assert some.dtype.names == tuple(fields)
    assert some.dtype.itemsize == sum(whole.dtype[f].itemsize for f in fields)
    for field in fields:
        assert np.array_equal(some[field], whole[field])
        assert np.array_equal(np.concatenate([b[field] for b in blocks]), whole[field])
        assert np.array_equal(middle[field], whole[field][45:95])


def test_coordinates_alone_take_their_memory_alone(fidelity_files):
    # No colour, time or record of every field is made on the way, only the
    # three float64 columns (numpy's allocations are traced).
    folder, _ = fidelity_files
    with tavrine.open(folder / "format3.kvr") as reader:
        tracemalloc.start()
        try:
            xyz = reader.read(fields=["x", "y", "z"])
            _, peak = tracemalloc.get_traced_memory()
        finally:
            tracemalloc.stop()
        assert xyz.dtype.names == ("x", "y", "z")
        assert peak < xyz.nbytes + 65_536
        assert np.array_equal(xyz.view("<f8").reshape(-1, 3), reader.xyz())


@pytest.mark.parametrize("fields, error", [
    (["x", "nothing"], ValueError),
    (["x", "x"], ValueError),
    (["gps_time"], ValueError),  # the sample's format 2 holds no time
    ("xyz", TypeError),
])
def test_fields_the_points_lack_are_refused_before_reading(fields, error):
    with tavrine.open(SAMPLE) as reader:
        with pytest.raises(error):
            reader.read(fields=fields)
        with pytest.raises(error):
            next(reader.iter(10, fields=fields))


def test_the_whole_read_leaves_out_what_the_points_hold_twice():
    with tavrine.open(SAMPLE) as reader:
        names = reader.read().dtype.names
        assert set(reader.fields) - set(names) == {"classification_flags", "printed_classification",
                                                   "printed_return_number", "printed_number_of_returns"}
        assert names == reader.dtype.names
