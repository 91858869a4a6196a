"""Paths as the system takes them: a NUL byte is refused as Python's own open
refuses it, and names that are no UTF-8 (bytes, or str with surrogate escapes
as os.listdir and pathlib give them) open and convert under their own bytes."""
import os
import pathlib
import shutil

import numpy as np
import pytest

import tavrine

SAMPLE = pathlib.Path(os.environ["TAVRINE_SAMPLE"])

# Each call takes the folder holding x/a.kvr (a copy of the sample) and
# y/a.kvr (an earlier file that must stay).
NUL_CALLS = {
    "open_str": lambda d: tavrine.open(f"{d}/x/a.kvr\0.las"),
    "open_bytes": lambda d: tavrine.open(os.fsencode(f"{d}/x/a.kvr\0.las")),
    "open_path": lambda d: tavrine.open(pathlib.Path(f"{d}/x/a.kvr\0.las")),
    "reader": lambda d: tavrine.Reader(f"{d}/x/a.kvr\0"),
    "convert_input": lambda d: tavrine.convert([f"{d}/x/a.kvr\0.las"], output_dir=d / "y", overwrite=True),
    "convert_one_of_the_inputs": lambda d: tavrine.convert([SAMPLE, os.fsencode(f"{d}/x/a.kvr\0.las")],
                                                           output_dir=d / "y", overwrite=True),
    "convert_output_dir": lambda d: tavrine.convert(d / "x" / "a.kvr", output_dir=f"{d}/y\0z", overwrite=True),
}


@pytest.mark.parametrize("call", NUL_CALLS.values(), ids=NUL_CALLS.keys())
def test_a_nul_byte_in_a_path_is_refused_as_open_refuses_it(tmp_path, call):
    (tmp_path / "x").mkdir()
    (tmp_path / "y").mkdir()
    shutil.copyfile(SAMPLE, tmp_path / "x" / "a.kvr")
    (tmp_path / "y" / "a.kvr").write_bytes(b"earlier")
    with pytest.raises(ValueError) as python:
        open(f"{tmp_path}/x/a.kvr\0.las", "rb")

    with pytest.raises(ValueError) as refused:
        call(tmp_path)

    assert str(refused.value) == str(python.value) == "embedded null byte"
    assert sorted(os.listdir(tmp_path / "x")) == ["a.kvr"]
    assert sorted(os.listdir(tmp_path / "y")) == ["a.kvr"]
    assert (tmp_path / "y" / "a.kvr").read_bytes() == b"earlier"


NAME = b"\xff\xfe tile \xe9"  # no UTF-8
# The name of the file in the folder, in each form Python gives it.
NAME_FORMS = {
    "bytes": lambda folder: os.fsencode(folder) + b"/" + NAME + b".kvr",
    "str_with_surrogates": lambda folder: os.path.join(folder, os.fsdecode(NAME + b".kvr")),
    "listdir": lambda folder: os.path.join(folder, os.listdir(folder)[0]),
    "pathlib": lambda folder: next(pathlib.Path(folder).iterdir()),
}


@pytest.fixture
def odd_name(tmp_path):
    """A folder holding the sample under a name that is no UTF-8."""
    folder = tmp_path / "in"
    folder.mkdir()
    shutil.copyfile(SAMPLE, os.fsencode(folder) + b"/" + NAME + b".kvr")
    return folder


@pytest.mark.parametrize("form", NAME_FORMS.values(), ids=NAME_FORMS.keys())
def test_a_name_that_is_no_utf8_opens(odd_name, form):
    with tavrine.open(SAMPLE) as reader:
        expected = reader.read()
    with tavrine.open(form(odd_name)) as reader:
        assert np.array_equal(reader.read(), expected)


@pytest.mark.parametrize("form", NAME_FORMS.values(), ids=NAME_FORMS.keys())
@pytest.mark.parametrize("into_folder", [False, True], ids=["beside", "output_dir"])
def test_a_name_that_is_no_utf8_converts_under_its_own_bytes(tmp_path, odd_name, form, into_folder):
    out = tmp_path / "out" if into_folder else odd_name
    path = form(odd_name)

    [result] = tavrine.convert(path, output_dir=out if into_folder else None)

    assert result.ok, result.messages
    assert os.fsencode(result.input) == os.fsencode(path)
    expected = os.fsencode(out) + b"/" + NAME + b".pts"
    assert os.fsencode(result.output) == expected
    assert os.path.isfile(expected)
