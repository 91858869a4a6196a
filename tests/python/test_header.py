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
    assert dict(h) == {**{k: v for k, v in info.items() if k != "path"}, "compressed": True}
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
