"""Every value the file stores: classes above 31, returns beyond 7, the four
flags and the scanner channel of formats 6-10, extra attributes with their
scaled values and distinct names, in files the tests' builders wrote."""
import numpy as np
import pytest

import tavrine

FILES = ["format6.las", "format7.las", "format8.las", "format9.las", "format10.las", "format6_raw.kvr"]
STORED = ["X", "Y", "Z", "classification", "return_number", "number_of_returns", "synthetic", "key_point",
          "withheld", "overlap", "scanner_channel", "height", "tilt", "code", "code_2", "extra_4"]


@pytest.mark.parametrize("name", FILES)
def test_read_gives_the_values_the_file_stores(fidelity_files, name):
    folder, built = fidelity_files
    with tavrine.open(folder / name) as reader:
        points = reader.read()
    for field in STORED:
        assert points[field].tolist() == [p[field] for p in built], field
    flags = [p["synthetic"] | p["key_point"] << 1 | p["withheld"] << 2 | p["overlap"] << 3 for p in built]
    with tavrine.open(folder / name) as reader:
        assert reader.read(fields=["classification_flags"])["classification_flags"].tolist() == flags


@pytest.mark.parametrize("name", FILES[:1] + FILES[-1:])
def test_the_printed_values_are_the_command_lines(fidelity_files, cli, name):
    folder, built = fidelity_files
    with tavrine.open(folder / name) as reader:
        printed = reader.read(fields=["printed_classification", "printed_return_number", "printed_number_of_returns"])
    status, text, _ = cli("--threads", 1, "--force", "txt", "--parse", "crn", "--stdout", folder / name)
    assert status == 0
    lines = [line.split(" ") for line in text.split("\r\n") if line]
    assert [[int(v) for v in line] for line in lines] == [list(map(int, record)) for record in printed.tolist()]
    # Class 40 prints as 8, return 9 of 12 as 6 of 7.
    assert lines[0][0] == "8" and lines[4][1:] == ["6", "7"]


def test_extra_attributes_keep_every_one_under_its_own_name_with_its_scaled_value(fidelity_files):
    folder, built = fidelity_files
    with tavrine.open(folder / "format6.las") as reader:
        attributes = {a.field: a for a in reader.extra_attributes}
        points = reader.read()
    assert list(attributes) == ["height", "tilt", "code", "code_2", "extra_4"]
    assert [a.name for a in attributes.values()] == ["height", "tilt", "code", "code", ""]
    assert attributes["height"].scales == (0.01,) and attributes["height"].offsets == (-5.0,)
    assert attributes["tilt"].scales == (0.5, 0.25) and attributes["tilt"].offsets == (7.0, 8.0)
    assert attributes["code"].scaled_field is None
    heights = np.array([p["height"] for p in built], dtype=np.float64)
    assert points.dtype["height_scaled"] == np.float64
    assert np.array_equal(points["height_scaled"], -5.0 + 0.01 * heights)
    tilts = np.array([p["tilt"] for p in built], dtype=np.float64)
    assert np.array_equal(points["tilt_scaled"], np.array([7.0, 8.0]) + np.array([0.5, 0.25]) * tilts)


@pytest.mark.parametrize("fields", [["height_scaled"], ["tilt_scaled", "X"], ["code_2", "height"]])
def test_an_attribute_alone_reads_as_in_the_whole_read(fidelity_files, fields):
    folder, _ = fidelity_files
    with tavrine.open(folder / "format6.las") as reader:
        whole = reader.read()
        some = reader.read(fields=fields)
    assert some.dtype.names == tuple(fields)
    for field in fields:
        assert np.array_equal(some[field], whole[field])
