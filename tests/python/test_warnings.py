"""What the reader says about a file reaches Python as a TavrineWarning, in
the command line's words, once per opened file."""
import warnings

import pytest

import tavrine


def reader_lines(cli, path):
    """The lines the command line's reader says about the file: its WARNING lines
    but the writer's (which the module's reads never write)."""
    _, _, stderr = cli("--threads", 1, "--force", "txt", "--parse", "xyz", "--stdout", path)
    return [line for line in stderr.splitlines() if line.startswith("WARNING: ") and "PTS" not in line]


@pytest.mark.parametrize("name, line", [
    ("zero_scale.las", "WARNING: z scale factor is zero."),
    ("short_record.las", "WARNING: point size 20 too small by 8 bytes for point type 1. assuming point_size of 28"),
])
def test_opening_warns_what_the_command_line_prints_once(fidelity_files, cli, name, line):
    folder, _ = fidelity_files
    path = folder / name
    with pytest.warns(tavrine.TavrineWarning) as caught:
        reader = tavrine.open(path)
    assert [str(w.message) for w in caught] == reader_lines(cli, path) == [line]
    assert all(w.category is tavrine.TavrineWarning and w.filename == __file__ for w in caught)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with reader:
            reader.read()
            reader.read(fields=["z"])
    # Each opened file says it again.
    with pytest.warns(tavrine.TavrineWarning, match=line.split(" ")[1]):
        tavrine.open(path).close()


def test_a_file_without_complaints_warns_nothing(fidelity_files):
    folder, _ = fidelity_files
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with tavrine.open(folder / "format3.kvr") as reader:
            reader.read()


def test_the_end_of_the_points_is_the_exceptions_not_a_warning(tmp_path):
    from las_bytes import las_file
    path = tmp_path / "short.las"
    path.write_bytes(las_file(5, claimed=9))
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with tavrine.open(path) as reader:
            with pytest.raises(tavrine.IncompleteFileError, match="end-of-file after 5 of 9 points"):
                reader.read()
