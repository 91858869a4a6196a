"""reader.header: the --info --json names as a mapping, and the attributes
of a header object: counts, scales, records, the coordinate reference system."""
import json
import os
import pathlib

import numpy as np

import tavrine

SAMPLE = pathlib.Path(os.environ["TAVRINE_SAMPLE"])


def test_the_attributes_agree_with_the_info_json_values(cli):
    _, text, _ = cli("--info", "--json", SAMPLE)
    info = json.loads(text)
    with tavrine.open(SAMPLE) as reader:
        h = reader.header
    assert isinstance(h, tavrine.Header)
    beyond_info = {"compressed", "file_source_id", "guid", "offset_to_point_data", "number_of_points_by_return",
                   "point_count", "point_format", "version", "scales", "offsets", "mins", "maxs", "creation_date"}
    assert {k: v for k, v in dict(h).items() if k not in beyond_info} == {k: v for k, v in info.items() if k != "path"}
    assert set(h) - set(info) == beyond_info
    assert h["compressed"] is True
    assert h.point_count == info["number_of_point_records"]
    assert h.point_format == info["point_data_format"]
    assert h.version == f"{info['version_major']}.{info['version_minor']}"
    assert h.compressed is True
    for attribute, pattern in [("scales", "{}_scale_factor"), ("offsets", "{}_offset"), ("mins", "min_{}"),
                               ("maxs", "max_{}")]:
        values = getattr(h, attribute)
        assert values.dtype == np.float64 and values.tolist() == [info[pattern.format(a)] for a in "xyz"]
    assert "KVR 1.2" in repr(h) and "24 points" in repr(h)


def test_records_and_the_coordinate_reference_system(fidelity_files):
    folder, _ = fidelity_files
    with tavrine.open(folder / "format6.las") as reader:
        h = reader.header
    assert [(r.user_id, r.record_id) for r in h.vlrs] == [("LASF_Spec", 4), ("LASF_Projection", 2112)]
    assert [(r.user_id, r.record_id, r.extended) for r in h.evlrs] == [("LASF_Projection", 34735, True)]
    assert h.vlrs[0].description == "extra bytes" and len(h.vlrs[0].payload) == 5 * 192
    assert h.wkt == 'PROJCS["tavrine test"]'
    assert h.geo_keys == [(1024, 0, 1, 1), (3072, 0, 1, 32633)]
    assert [r.record_id for r in h.crs_records] == [2112, 34735]
    assert h.compressed is False and h.version == "1.4"


def test_a_file_without_a_reference_system_has_none():
    with tavrine.open(SAMPLE) as reader:
        assert reader.header.wkt is None and reader.header.geo_keys is None
        assert reader.header.evlrs == ()


def test_the_version_is_the_librarys(cli):
    _, text, _ = cli("--version")
    assert text.strip() == f"tavrine {tavrine.__version__}"


def test_keys_and_attributes_are_one_set_of_names_with_the_fields_users_ask_for(tmp_path):
    import datetime
    import struct

    import las_bytes

    header = bytearray(las_bytes.header(4))
    struct.pack_into("<H", header, 4, 77)  # file source id
    header[8:24] = bytes(range(0x10, 0x20))  # the project GUID
    struct.pack_into("<HH", header, 90, 60, 2024)  # day 60 of a leap year
    struct.pack_into("<5I", header, 111, 3, 1, 0, 0, 0)
    path = tmp_path / "ids.las"
    path.write_bytes(bytes(header) + las_bytes.records(4))
    with tavrine.open(path) as reader:
        h = reader.header
    expected = {
        "file_source_id": 77,
        "guid": "13121110-1514-1716-1819-1a1b1c1d1e1f",
        "number_of_points_by_return": (3, 1, 0, 0, 0),
        "offset_to_point_data": las_bytes.HEADER_SIZE,
        "system_identifier": "tests",
        "generating_software": "tests",
        "creation_date": datetime.date(2024, 2, 29),
        "point_count": 4,
        "x_scale_factor": 0.01,
    }
    for name, value in expected.items():
        assert h[name] == value, name
        assert getattr(h, name) == value, name
    assert h["scales"].tolist() == h.scales.tolist() == [0.01, 0.01, 0.01]
    assert h.offsets.tolist() == [h.x_offset, h.y_offset, h.z_offset]
    for name in h:
        assert hasattr(h, name), name


def test_a_creation_day_no_calendar_has_is_no_date(tmp_path):
    import struct

    import las_bytes

    for day, year, date in [(0, 2024, None), (366, 2023, None), (1, 0, None), (366, 2024, (2024, 12, 31))]:
        header = bytearray(las_bytes.header(0))
        struct.pack_into("<HH", header, 90, day, year)
        path = tmp_path / f"d{day}_{year}.las"
        path.write_bytes(bytes(header))
        with tavrine.open(path) as reader:
            got = reader.header.creation_date
        assert (None if got is None else (got.year, got.month, got.day)) == date, (day, year)
