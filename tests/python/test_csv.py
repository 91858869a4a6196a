"""The CSV form as spreadsheet and script users read it: pandas and the csv
module give back the values the Reader gives, names and all; and the text
options of convert() against the command line's."""
import csv
import struct

import numpy as np
import pandas
import pytest

import tavrine

FIDELITY = ["format6.las", "format7.las", "format8.las", "format9.las", "format10.las", "format6_raw.kvr"]
# Parse symbol, CSV column, Reader field: the integers, which must come back exactly.
INTEGER_COLUMNS = [("X", "X", "X"), ("Y", "Y", "Y"), ("Z", "Z", "Z"), ("i", "intensity", "intensity"),
                   ("c", "classification", "classification"), ("r", "return_number", "return_number"),
                   ("n", "number_of_returns", "number_of_returns"), ("u", "user_data", "user_data"),
                   ("p", "point_source_id", "point_source_id"), ("e", "edge_of_flight_line", "edge_of_flight_line"),
                   ("d", "scan_direction_flag", "scan_direction_flag")]


@pytest.mark.parametrize("threads", [1, 2, 8])
@pytest.mark.parametrize("name", FIDELITY)
def test_pandas_reads_the_readers_values_back(fidelity_files, tmp_path, name, threads):
    folder, _ = fidelity_files
    parse = "xyz" + "".join(symbol for symbol, _, _ in INTEGER_COLUMNS) + "t0"
    out = tmp_path / "points.csv"
    [result] = tavrine.convert(folder / name, force="csv", parse=parse, output=out, threads=threads)
    assert result.ok, result.messages
    assert result.output == str(out)

    table = pandas.read_csv(out)
    with tavrine.open(folder / name) as reader:
        points = reader.read()
        scales = [reader.header[f"{axis}_scale_factor"] for axis in "xyz"]
    assert list(table.columns) == ["x", "y", "z"] + [column for _, column, _ in INTEGER_COLUMNS] + ["gps_time",
                                                                                                    "height"]
    assert len(table) == len(points)
    for _, column, field in INTEGER_COLUMNS:
        assert table[column].tolist() == points[field].tolist(), column
    # Printed with the decimals of the scale factor: within half a unit of it.
    for axis, scale in zip("xyz", scales):
        assert np.all(np.abs(table[axis].to_numpy() - points[axis]) <= scale / 2 + 1e-9), axis
    assert np.allclose(table["gps_time"].to_numpy(), points["gps_time"], rtol=0, atol=5e-7)
    assert np.allclose(table["height"].to_numpy(), points["height_scaled"], rtol=1e-6)
    # Classes above 31 and returns beyond 7 are there as stored.
    assert table["classification"].max() > 31 and table["return_number"].max() > 7


def descriptor(data_type, name):
    d = bytearray(192)
    d[2] = data_type
    d[4:4 + len(name)] = name
    return bytes(d)


AWKWARD_NAMES = [b'gain "raw", dB', b"", b"semi;colon\r\nsecond line", b"abcdefghijklmnopqrstuvwxyz012345"]


def awkward_file(path, count):
    """LAS 1.2 points of format 0 with four one-byte extra attributes whose names
    hold quotes, the separator and a line end, none at all, or fill the field."""
    payload = b"".join(descriptor(1 if k % 2 == 0 else 2, name) for k, name in enumerate(AWKWARD_NAMES))
    vlr = struct.pack("<H16sHH32s", 0, b"LASF_Spec", 4, len(payload), b"extra bytes") + payload
    offset = 227 + len(vlr)
    record_length = 20 + len(AWKWARD_NAMES)
    header = struct.pack("<4sHH16sBB32s32sHHHIIBHI20s3d3d6d", b"LASF", 0, 0, bytes(16), 1, 2, b"tests", b"tests",
                         1, 2024, 227, offset, 1, 0, record_length, count, bytes(20),
                         0.01, 0.01, 0.01, 1000.0, 2000.0, 0.0, 1e6, -1e6, 1e6, -1e6, 1e6, -1e6)
    records = b""
    for i in range(count):
        records += struct.pack("<iiiHBBbBH", 7 * i, -3 * i, i % 50, i, 0x09, i % 32, 0, 0, 0)
        records += bytes([i % 256, (256 - i) % 256, 17, 255])
    path.write_bytes(header + vlr + records)


def test_the_csv_module_reads_awkward_names_and_values_back(tmp_path):
    source = tmp_path / "awkward.las"
    awkward_file(source, 300)
    out = tmp_path / "awkward.csv"
    [result] = tavrine.convert(source, force="csv", parse="xyzc0123", separator=";", line_end="lf", output=out)
    assert result.ok, result.messages
    assert b"\r" not in out.read_bytes().replace(b"semi;colon\r\n", b"")

    with open(out, newline="") as text:
        rows = list(csv.reader(text, delimiter=";"))
    names = [name.decode() for name in AWKWARD_NAMES]
    names[1] = "attribute_1"
    assert rows[0] == ["x", "y", "z", "classification"] + names
    with tavrine.open(source) as reader:
        points = reader.read()
        fields = [attribute.field for attribute in reader.extra_attributes]
    assert len(rows) == 1 + len(points)
    for row, point in zip(rows[1:], points):
        assert [float(v) for v in row[:3]] == pytest.approx([point["x"], point["y"], point["z"]], abs=0.005)
        assert [int(v) for v in row[3:]] == [point["classification"]] + [point[f] for f in fields]

    table = pandas.read_csv(out, sep=";")
    assert list(table.columns) == rows[0]
    assert table[names[0]].tolist() == points[fields[0]].tolist()


@pytest.mark.parametrize("args, kwargs", [
    (["--force", "csv"], {"force": "csv"}),
    (["--force", "csv", "--separator", "|", "--line-end", "lf", "--parse", "xyzcrn"],
     {"force": "csv", "separator": "|", "line_end": "lf", "parse": "xyzcrn"}),
    (["--force", "txt", "--stored-values", "--parse", "xyzcrn"], {"force": "txt", "stored_values": True,
                                                                 "parse": "xyzcrn"}),
    (["--parse", "xyz", "--line-end", "lf", "--separator", "dot"], {"parse": "xyz", "line_end": "lf",
                                                                  "separator": "dot"}),
], ids=["csv", "csv_by_bar_lf", "txt_stored", "pts_lf_by_dot"])
def test_the_text_options_write_the_command_lines_bytes(fidelity_files, cli, tmp_path, args, kwargs):
    folder, _ = fidelity_files
    source = folder / "format6.las"
    status, text, _ = cli(*args, "--stdout", source)
    assert status == 0
    [result] = tavrine.convert(source, output=tmp_path / "out", **kwargs)
    assert (tmp_path / "out").read_bytes() == text.encode()
    if "dot" in args:
        assert "the columns cannot be told apart reliably" in result.messages


def test_a_named_output_is_refused_where_the_command_line_refuses_it(tmp_path, fidelity_files):
    folder, _ = fidelity_files
    two = [folder / "format6.las", folder / "format7.las"]
    with pytest.raises(ValueError, match="^--output needs exactly one input file, not 2$"):
        tavrine.convert(two, output=tmp_path / "one.txt")
    with pytest.raises(ValueError, match="^--output cannot be given with --output-dir$"):
        tavrine.convert(two[0], output=tmp_path / "one.txt", output_dir=tmp_path / "dir")
    with pytest.raises(ValueError, match=r"^--line-end: cr not in \{crlf,lf\}$"):
        tavrine.convert(two[0], line_end="cr")
    with pytest.raises(ValueError, match="^--separator: '5' cannot separate columns: a number can hold it$"):
        tavrine.convert(two[0], separator="5")
    assert list(tmp_path.iterdir()) == []

    (tmp_path / "kept.csv").write_bytes(b"earlier")
    [result] = tavrine.convert(two[0], force="csv", output=tmp_path / "kept.csv")
    assert not result.ok and "WARNING: file exists, enable overwrite." in result.messages
    assert (tmp_path / "kept.csv").read_bytes() == b"earlier"
    [result] = tavrine.convert(two[0], force="csv", output=tmp_path / "kept.csv", overwrite=True)
    assert result.ok
    assert (tmp_path / "kept.csv").read_bytes().startswith(b"x,y,z,")


def test_option_values_list_the_new_values():
    assert [v.name for v in tavrine.option_values("line_end")] == ["crlf", "lf"]
    assert "csv" in [v.name for v in tavrine.option_values("force")]
