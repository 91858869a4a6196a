"""A file's coordinate system as the library reads it, against pyproj's
answers for the same definitions: header.crs, header["crs"] and --info --json."""
import json

import pytest

import tavrine
from las_bytes import geo_keys, las_file_with_records, vlr

pyproj = pytest.importorskip("pyproj")

WKT_FLAG = 16
UTM33_WKT = pyproj.CRS.from_epsg(32633).to_wkt(version="WKT1_GDAL")


def wkt_record(text):
    return vlr(b"LASF_Projection", 2112, text.encode() + b"\0")


def keys_record(entries):
    return vlr(b"LASF_Projection", 34735, geo_keys(entries))


# name: (records, global encoding, the definition pyproj is asked about or
# None, the record it must come from)
CASES = {
    "wkt": ([wkt_record(UTM33_WKT)], WKT_FLAG, UTM33_WKT, "wkt"),
    "geotiff_projected": ([keys_record([(1024, 1), (3072, 32633)])], 0, "EPSG:32633", "geotiff"),
    "geotiff_geographic": ([keys_record([(1024, 2), (2048, 4326)])], 0, "EPSG:4326", "geotiff"),
    "geotiff_compound": ([keys_record([(3072, 25832), (4096, 5783)])], 0, "EPSG:25832+5783", "geotiff"),
    "both_disagree_flag_wins": ([wkt_record(UTM33_WKT), keys_record([(3072, 32632)])], WKT_FLAG, UTM33_WKT,
                                "wkt"),
    "none": ([], 0, None, None),
}


@pytest.mark.parametrize("name", CASES)
def test_the_system_is_the_one_pyproj_names(tmp_path, cli, name):
    records, encoding, definition, source = CASES[name]
    path = tmp_path / f"{name}.las"
    path.write_bytes(las_file_with_records(3, records, encoding))
    _, text, _ = cli("--info", "--json", path)
    info = json.loads(text)
    with tavrine.open(path) as reader:
        header = reader.header
    assert header["crs"] == info["crs"]
    if definition is None:
        assert info["crs"] is None and header.crs is None and header.crs_wkt is None
        return
    expected = pyproj.CRS.from_user_input(definition)
    assert info["crs"] == {"name": expected.name, "epsg": expected.to_epsg(), "wkt": expected.to_wkt(),
                           "source": source}
    assert header.crs == expected and header.crs_wkt == expected.to_wkt()


def test_a_system_that_cannot_be_read_is_present_but_not_understood(tmp_path, cli):
    path = tmp_path / "user_defined.las"
    path.write_bytes(las_file_with_records(3, [keys_record([(3072, 32767)])]))
    status, text, err = cli("--info", "--json", path)
    assert status == 0
    assert json.loads(text)["crs"] == {"name": None, "epsg": None, "wkt": None, "source": "geotiff"}
    assert "GeoTIFF keys describe no coordinate system that can be read" in err
    with tavrine.open(path) as reader:
        assert reader.header.crs is None
