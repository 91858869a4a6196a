"""A file's coordinate system as the library reads it, against pyproj's
answers for the same definitions: header.crs, header["crs"] and --info --json."""
import json
import pathlib
import re

import numpy as np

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


def _utm_survey(tmp_path, count):
    """A file in UTM zone 33N whose points (raw, at 0.01) start at the zone's false origin."""
    path = tmp_path / "utm.las"
    data = bytearray(las_file_with_records(count, [wkt_record(UTM33_WKT)], WKT_FLAG))
    # Offsets of the zone's meridian and 5000 km north.
    data[155:179] = np.array([500000.0, 5000000.0, 0.0]).tobytes()
    path.write_bytes(bytes(data))
    return path


def _expected_lines(path, target, decimals):
    with tavrine.open(path) as reader:
        points = reader.read(fields=["x", "y", "z"])
    lon, lat = pyproj.Transformer.from_crs("EPSG:32633", target, always_xy=True).transform(
        points["x"], points["y"], points["z"])[:2]
    return [f"{a:.{decimals}f} {b:.{decimals}f} {z:.2f}" for a, b, z in zip(lon, lat, points["z"])]


@pytest.mark.parametrize("threads", [1, 2, 8])
def test_to_crs_writes_what_pyproj_computes_at_every_thread_count(tmp_path, cli, threads):
    path = _utm_survey(tmp_path, 100_000)
    status, text, err = cli("--to-crs", "EPSG:4326", "--parse", "xyz", "--stdout", "--force", "txt",
                            "--threads", threads, path)
    assert status == 0, err
    lines = text.split("\r\n")[:-1]
    expected = _expected_lines(path, "EPSG:4326", 2 + 5)
    assert len(lines) == len(expected)
    differing = [(got, want) for got, want in zip(lines, expected) if got != want]
    assert differing == []


def test_the_module_converts_into_another_system_as_the_command_line_does(tmp_path, cli):
    path = _utm_survey(tmp_path, 1000)
    _, text, _ = cli("--to-crs", "EPSG:3035", "--parse", "xyz", "--stdout", "--force", "txt", path)
    results = tavrine.convert(path, parse="xyz", force="txt", output_dir=tmp_path / "out",
                              to_crs=pyproj.CRS.from_epsg(3035))
    assert results[0].ok, results[0].messages
    assert pathlib.Path(results[0].output).read_bytes().decode() == text
    assert text.split("\r\n")[0] == _expected_lines(path, "EPSG:3035", 2)[0]


@pytest.mark.parametrize("kwargs, message", [
    ({"to_crs": "EPSG:bogus"}, "--to-crs: 'EPSG:bogus' names no coordinate system"),
    ({"to_crs": "EPSG:4326", "parse": "XYZ"}, "--to-crs: the parse string's X, Y and Z"),
    ({"from_crs": "EPSG:32633"}, "--from-crs: needs --to-crs"),
])
def test_the_module_refuses_what_the_command_line_refuses(tmp_path, kwargs, message):
    path = _utm_survey(tmp_path, 10)
    with pytest.raises(ValueError, match=re.escape(message)):
        tavrine.convert(path, output_dir=tmp_path / "out", **kwargs)


@pytest.mark.parametrize("threads", [1, 2, 8])
def test_a_read_in_another_system_is_pyprojs_within_1e9(tmp_path, threads):
    path = _utm_survey(tmp_path, 100_000)
    with tavrine.open(path, threads=threads) as reader:
        own = reader.read(fields=["x", "y", "z"])
        moved = reader.read(fields=["X", "x", "y", "z"], to_crs="EPSG:4326")
        blocks = np.concatenate(list(reader.iter(30_000, fields=["x", "y"], to_crs=pyproj.CRS.from_epsg(4326))))
    lon, lat, height = pyproj.Transformer.from_crs("EPSG:32633", "EPSG:4326", always_xy=True).transform(
        own["x"], own["y"], own["z"])
    np.testing.assert_allclose(moved["x"], lon, rtol=1e-9)
    np.testing.assert_allclose(moved["y"], lat, rtol=1e-9)
    assert np.array_equal(moved["z"], own["z"]) and np.array_equal(moved["z"], height)
    with tavrine.open(path) as reader:
        assert np.array_equal(moved["X"], reader.read(fields=["X"])["X"])
    np.testing.assert_allclose(blocks["x"], lon, rtol=1e-9)
    np.testing.assert_allclose(blocks["y"], lat, rtol=1e-9)


def test_a_read_in_another_system_refuses_what_it_cannot_do(tmp_path):
    path = tmp_path / "none.las"
    path.write_bytes(las_file_with_records(10, []))
    with pytest.raises(tavrine.Error, match="the file states no coordinate system"):
        tavrine.open(path, to_crs="EPSG:4326")
    with tavrine.open(path) as reader:
        with pytest.raises(ValueError, match="needs x and y together"):
            reader.read(fields=["x"], to_crs="EPSG:4326", from_crs="EPSG:32633")
        with pytest.warns(tavrine.TavrineWarning, match="written as inf"):
            points = reader.read(fields=["x", "y"], to_crs="EPSG:32633", from_crs="EPSG:4326")
    assert np.isinf(points["x"]).all()


def test_dask_reads_many_tiles_in_another_system(tmp_path):
    pytest.importorskip("dask.dataframe")
    import tavrine.dask

    path = _utm_survey(tmp_path, 5000)
    frame = tavrine.dask.read(path, fields=["x", "y", "z"], chunk_points=1000, to_crs="EPSG:4326").compute()
    rows = tavrine.dask.read_array(path, chunk_points=1000, to_crs=pyproj.CRS.from_epsg(4326)).compute()
    with tavrine.open(path) as reader:
        expected = reader.read(fields=["x", "y", "z"], to_crs="EPSG:4326")
    assert np.array_equal(frame["x"].to_numpy(), expected["x"]) and np.array_equal(rows[:, 1], expected["y"])


def _file_in(tmp_path, name, records, encoding, offsets, scale=0.01):
    """A file of 2,000 points at these offsets (raw values from las_bytes.records), with these records."""
    path = tmp_path / f"{name}.las"
    data = bytearray(las_file_with_records(2000, records, encoding))
    data[131:155] = np.array([scale, scale, 0.01]).tobytes()
    data[155:179] = np.array(offsets).tobytes()
    path.write_bytes(bytes(data))
    return path


# name: (records, WKT flag, offsets, target, the file's system for pyproj,
# decimals of x and y written)
TRANSFORMS = {
    "utm_wkt_to_geographic": ([wkt_record(UTM33_WKT)], WKT_FLAG, [500000.0, 5000000.0, 0.0], "EPSG:4326",
                              "EPSG:32633", 7),
    "utm_keys_to_national_grid": ([keys_record([(1024, 1), (3072, 32633)])], 0, [500000.0, 5000000.0, 0.0],
                                  "EPSG:3035", "EPSG:32633", 2),
    "disagreeing_records_follow_the_flag": ([wkt_record(UTM33_WKT), keys_record([(3072, 32632)])], 0,
                                            [500000.0, 5000000.0, 0.0], "EPSG:4326", "EPSG:32632", 7),
    "compound_keys_to_geographic_3d": ([keys_record([(3072, 25832), (4096, 5783)])], 0,
                                       [500000.0, 5500000.0, 100.0], "EPSG:4979", "EPSG:25832+5783", 7),
    "geographic_to_utm": ([keys_record([(1024, 2), (2048, 4326)])], 0, [15.0, 45.0, 0.0], "EPSG:32633",
                          "EPSG:4326", 2),
}


@pytest.mark.parametrize("name", TRANSFORMS)
def test_each_kind_of_file_is_transformed_as_pyproj_transforms_it(tmp_path, cli, name):
    records, encoding, offsets, target, source, decimals = TRANSFORMS[name]
    # Degrees at 1e-7 (7 decimals) become metres with 2.
    path = _file_in(tmp_path, name, records, encoding, offsets, 1e-7 if source == "EPSG:4326" else 0.01)
    status, text, err = cli("--to-crs", target, "--parse", "xyz", "--stdout", "--force", "txt", "--threads", 2, path)
    assert status == 0, err
    with tavrine.open(path) as reader:
        own = reader.read(fields=["x", "y", "z"])
    x, y, z = pyproj.Transformer.from_crs(source, target, always_xy=True).transform(own["x"], own["y"], own["z"])
    # z is the library's where both systems have a vertical part, else the file's.
    heights = z if name.startswith("compound") else own["z"]
    expected = [f"{a:.{decimals}f} {b:.{decimals}f} {c:.2f}" for a, b, c in zip(x, y, heights)]
    assert text.split("\r\n")[:-1] == expected
