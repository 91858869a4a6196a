"""The module's arrays against the command line's text for the same files."""
import os
import pathlib
import shutil
import subprocess
import sys
import threading

import numpy as np
import pytest

import tavrine
from conftest import fixture_inputs

SAMPLE = pathlib.Path(os.environ["TAVRINE_SAMPLE"])

# Parse symbols and the record fields they print, as integers.
INTEGER_SYMBOLS = {"X": "X", "Y": "Y", "Z": "Z", "i": "intensity", "r": "printed_return_number",
                   "n": "printed_number_of_returns", "c": "printed_classification", "d": "scan_direction_flag",
                   "e": "edge_of_flight_line", "u": "user_data", "p": "point_source_id", "R": "red", "G": "green",
                   "B": "blue"}


def cli_columns(cli, path, symbols, threads=1):
    """The command line's TXT lines of `path` split into columns, one list per symbol."""
    status, text, _ = cli("--threads", threads, "--force", "txt", "--parse", symbols, "--stdout", path)
    lines = [line.split(" ") for line in text.split("\r\n") if line]
    return status, {s: [line[k] for line in lines] for k, s in enumerate(symbols)}, len(lines)


def c_fixed(value):
    # As C prints "%.6f": a NaN keeps its sign ("-nan"), which Python drops.
    if value != value:
        return "-nan" if np.signbit(value) else "nan"
    return f"{value:.6f}"


def symbols_for(points):
    names = points.dtype.names
    symbols = "".join(s for s, f in INTEGER_SYMBOLS.items() if f in names)
    if "scan_angle_rank" in names:
        symbols += "a"
    if "gps_time" in names:
        symbols += "t"
    return symbols


def assert_equal_to_cli(points, columns, symbols):
    for s in symbols:
        got = columns[s]
        if s in INTEGER_SYMBOLS:
            expected = [str(v) for v in points[INTEGER_SYMBOLS[s]].tolist()]
        elif s == "a":
            expected = [str(v) for v in points["scan_angle_rank"].tolist()]
        else:  # "t"
            expected = [c_fixed(v) for v in points["gps_time"].tolist()]
        assert got == expected, f"column {s}"
    assert_printed_values_fold_the_stored_ones(points)


def assert_printed_values_fold_the_stored_ones(points):
    """The text's class byte and 3-bit returns are the stored values folded."""
    names = points.dtype.names
    if "printed_classification" not in names:
        return
    byte = (points["classification"].astype(int) & 0x1F | points["synthetic"] << 5 | points["key_point"] << 6 |
            points["withheld"] << 7)
    assert np.array_equal(points["printed_classification"], byte)
    number, returns = points["return_number"].astype(int), points["number_of_returns"].astype(int)
    # Beyond 7 returns, a later return shows as 6 of 7, the last as 7 of 7.
    long_pulse = returns > 7
    folded = np.where(long_pulse, np.where(number > 6, np.where(number >= returns, 7, 6), number), number & 7)
    assert np.array_equal(points["printed_return_number"], folded)
    assert np.array_equal(points["printed_number_of_returns"], np.where(long_pulse, 7, returns))


@pytest.mark.parametrize("path", fixture_inputs("reference"), ids=lambda p: p.parent.name)
def test_every_reference_file_reads_as_the_command_line_prints_it(cli, path):
    try:
        reader = tavrine.open(path)
    except (tavrine.Error, OSError) as error:
        status, _, stderr = cli("--threads", 1, "--force", "txt", "--stdout", path)
        assert status != 0
        # The module says when a file is no LAS file at all; the command
        # line names the field it stopped at.
        if isinstance(error, tavrine.Error) and "is not a LAS or KVR file" not in str(error):
            assert str(error).split("\n")[0] in stderr
        return
    with reader:
        try:
            points = reader.read(fields=reader.fields)
        except tavrine.IncompleteFileError as incomplete:
            points = incomplete.points
        symbols = symbols_for(points)
        _, columns, lines = cli_columns(cli, path, symbols)
        assert lines == len(points)
        assert_equal_to_cli(points, columns, symbols)
        # The scaled coordinates are the raw ones times the scale plus the offset.
        h = reader.header
        for axis in "xyz":
            raw = points[axis.upper()].astype(np.float64)
            assert np.array_equal(points[axis], raw * h[f"{axis}_scale_factor"] + h[f"{axis}_offset"])
        assert np.array_equal(reader.xyz(0, len(points)), np.stack([points[a] for a in "xyz"], axis=1))


def largest_kvr():
    kvrs = [p for p in fixture_inputs("reference") if p.suffix == ".kvr"]
    readable = []
    for p in kvrs:
        try:
            with tavrine.open(p) as r:
                r.read()
                readable.append((len(r), p))
        except tavrine.Error:
            pass
    return max(readable)[1] if readable else SAMPLE


def test_blocks_and_ranges_are_slices_of_the_whole_read():
    path = largest_kvr()
    with tavrine.open(path) as reader:
        whole = reader.read()
        n = len(whole)
        for block in (1, 7, 50, n):
            assert np.array_equal(np.concatenate(list(reader.iter(block))), whole)
        for start, count in [(0, 0), (0, 1), (n // 3, n // 3), (n - 5, 5), (n - 1, 1), (n, 0), (1, n - 1)]:
            if 0 <= start <= n and start + count <= n and count >= 0:
                assert np.array_equal(reader.read(start, count), whole[start:start + count])
        with pytest.raises(IndexError):
            reader.read(n, 1)


@pytest.mark.parametrize("threads", [1, 2, 8])
def test_the_thread_count_changes_no_value(threads):
    path = largest_kvr()
    with tavrine.open(path, threads=1) as one, tavrine.open(path, threads=threads) as many:
        assert np.array_equal(one.read(), many.read())


@pytest.mark.parametrize("threads", [-1, 5000, 2**64])
def test_a_thread_count_out_of_range_is_refused_as_convert_refuses_it(threads):
    with pytest.raises(ValueError, match=rf"^--threads: Value {threads} not in range 1 to 4096$"):
        tavrine.open(SAMPLE, threads=threads)


def first_allowed_cpus(count):
    allowed = sorted(os.sched_getaffinity(0))
    return ",".join(map(str, allowed[:count])) if len(allowed) >= count else None


@pytest.mark.parametrize("cpus", [1, 2])
def test_the_default_thread_count_is_the_cpus_the_process_may_run_on(cpus):
    taskset = shutil.which("taskset")
    if taskset is None:
        pytest.skip("no taskset on this machine")
    allowed = first_allowed_cpus(cpus)
    if allowed is None:
        pytest.skip(f"fewer than {cpus} CPUs allowed here")
    code = "import sys, tavrine; r = tavrine.open(sys.argv[1]); print(r.threads, tavrine.open(sys.argv[1], threads=5).threads)"
    done = subprocess.run([taskset, "-c", allowed, sys.executable, "-c", code, str(SAMPLE)],
                          capture_output=True, text=True, check=True)
    assert done.stdout.split() == [str(cpus), "5"]


@pytest.mark.parametrize("path", fixture_inputs("damaged")[::7], ids=lambda p: p.parent.name)
def test_a_damaged_file_raises_with_the_points_the_command_line_writes(cli, path):
    try:
        reader = tavrine.open(path)
    except (tavrine.Error, OSError):
        return
    with reader:
        try:
            points = reader.read(fields=reader.fields)
            complete = True
        except tavrine.IncompleteFileError as incomplete:
            points, complete = incomplete.points, False
            assert str(incomplete)
        symbols = symbols_for(points)
        _, columns, lines = cli_columns(cli, path, symbols)
        assert lines == len(points)
        assert_equal_to_cli(points, columns, symbols)
        if not complete:
            assert len(points) < len(reader)


def test_files_that_cannot_be_read_raise_what_failed(cli, tmp_path):
    with pytest.raises(FileNotFoundError) as missing:
        tavrine.open(tmp_path / "missing.las")
    assert missing.value.filename == str(tmp_path / "missing.las")
    with pytest.raises(IsADirectoryError):
        tavrine.open(tmp_path)
    not_las = tmp_path / "notes.las"
    not_las.write_bytes(b"LASX" + bytes(400))
    with pytest.raises(tavrine.Error) as wrong:
        tavrine.open(not_las)
    assert str(wrong.value) == f"ERROR: '{not_las}' is not a LAS or KVR file: it does not start with \"LASF\""
    _, _, stderr = cli("--stdout", not_las)
    assert "ERROR: wrong file signature 'LASX'" in stderr.splitlines()


def test_the_header_carries_the_info_json_names(cli):
    import json
    _, text, _ = cli("--info", "--json", SAMPLE)
    expected = json.loads(text)
    with tavrine.open(SAMPLE) as reader:
        header = reader.header
        for name, value in expected.items():
            if name != "path":
                assert header[name] == value, name
        assert reader.point_format == expected["point_data_format"]
        assert len(reader) == expected["number_of_point_records"]


def test_a_closed_reader_refuses_to_read():
    reader = tavrine.open(SAMPLE)
    with reader:
        pass
    with pytest.raises(ValueError):
        reader.read()


def test_reading_lets_other_python_threads_run(cli, tmp_path):
    # The file comes through a pipe that another Python thread fills while
    # this one opens and reads it: were the interpreter held meanwhile, the
    # writer could never run and the read would never end.
    data = SAMPLE.read_bytes()
    fifo = tmp_path / "piped.kvr"
    os.mkfifo(fifo)

    def feed():
        with open(fifo, "wb") as pipe:
            for at in range(0, len(data), 64):
                pipe.write(data[at:at + 64])
                pipe.flush()

    feeder = threading.Thread(target=feed, daemon=True)
    feeder.start()
    with tavrine.open(fifo) as piped:
        points = piped.read()
    feeder.join()
    with tavrine.open(SAMPLE) as reader:
        assert np.array_equal(points, reader.read())


def extra_attribute_inputs():
    return [p for p in fixture_inputs("reference") if p.parent.name.startswith("sym_") and p.suffix == ".las"]


@pytest.mark.parametrize("path", extra_attribute_inputs()[:12], ids=lambda p: p.parent.name)
def test_extra_bytes_attributes_carry_their_names_and_stored_values(cli, path):
    with tavrine.open(path) as reader:
        points = reader.read()
        attributes = reader.extra_attributes
    assert attributes, "no attribute"
    assert len({a.field for a in attributes}) == len(attributes), "two attributes under one field name"
    for attribute in attributes:
        assert attribute.field in points.dtype.names
        # The command line prints an unscaled whole number as stored, and a
        # scaled one as offset + scale * stored.
        k = attribute.index
        if k > 9:
            continue
        if not attribute.scaled and 1 <= attribute.data_type <= 8:
            _, columns, _ = cli_columns(cli, path, str(k))
            assert columns[str(k)] == [str(v) for v in points[attribute.field].tolist()]
        if attribute.scaled and attribute.values == 1 and 1 <= attribute.data_type <= 10:
            _, columns, _ = cli_columns(cli, path, str(k))
            assert np.allclose([float(v) for v in columns[str(k)]], points[attribute.scaled_field], rtol=1e-5)


@pytest.mark.parametrize("kind", ["kvr_cut_", "kvr_flip_"])
def test_cut_and_flipped_files_raise_with_the_points_before_the_end(cli, kind):
    # The first damaged file of the kind whose points the command line
    # reports ending early.
    for path in fixture_inputs("damaged"):
        if not path.parent.name.startswith(kind):
            continue
        status, _, stderr = cli("--threads", 1, "--force", "txt", "--parse", "XYZ", "--stdout", path)
        if status == 0 or "end-of-file" not in stderr:
            continue
        with tavrine.open(path) as reader:
            announced = len(reader)
            with pytest.raises(tavrine.IncompleteFileError) as incomplete:
                reader.read()
        assert str(incomplete.value).splitlines()[0] in stderr
        _, columns, lines = cli_columns(cli, path, "XYZ")
        assert lines == len(incomplete.value.points) < announced
        assert_equal_to_cli(incomplete.value.points, columns, "XYZ")
        return
    pytest.skip(f"no {kind} file among the damaged fixtures")


def test_one_call_reads_a_file_and_its_fields_are_attributes_too():
    with tavrine.open(SAMPLE) as reader:
        whole = reader.read()
        some = reader.read(3, 5, fields=["x", "classification"])
    points = tavrine.read(SAMPLE)
    assert np.array_equal(points, whole)
    part = tavrine.read(SAMPLE, threads=1, start=3, count=5, fields=["x", "classification"])
    assert np.array_equal(part, some)
    for name in ("X", "x", "classification", "return_number"):
        assert np.array_equal(getattr(points, name), points[name]), name
    assert np.array_equal(part.x, whole["x"][3:8])
    for block in tavrine.open(SAMPLE).iter(10, fields=["z"]):
        assert np.array_equal(block.z, block["z"])
    with pytest.raises(TypeError):
        tavrine.read(SAMPLE, sizes=3)
