"""The scripts under examples/ run as the README shows them."""
import pathlib
import subprocess
import sys

import pytest

import tavrine

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"


def run_example(name, *args):
    # The interpreter that runs the tests, with their PYTHONPATH.
    return subprocess.run([sys.executable, str(EXAMPLES / name), *map(str, args)], capture_output=True, text=True)


@pytest.mark.parametrize("point_format", [1, 3])
def test_demo_tile_reads_as_written(tmp_path, cli, point_format):
    tile = tmp_path / "tile.las"
    done = run_example("make_demo_tile.py", tile, "--points", 3000, "--format", point_format)
    assert done.returncode == 0, done.stderr
    with tavrine.open(tile) as reader:
        assert len(reader) == 3000
        assert reader.point_format == point_format
        xyz = reader.xyz()
        header = reader.header
    assert xyz[:, 0].min() == header["min_x"] and xyz[:, 2].max() == header["max_z"]
    status, text, _ = cli("--force", "txt", "--stdout", tile)
    assert status == 0
    assert text.count("\n") == 3000


def test_top_view_draws_a_png(tmp_path):
    pytest.importorskip("matplotlib")
    tile, picture = tmp_path / "tile.las", tmp_path / "top.png"
    done = run_example("make_demo_tile.py", tile, "--points", 3000)
    assert done.returncode == 0, done.stderr
    done = run_example("top_view.py", tile, picture)
    assert done.returncode == 0, done.stderr
    assert picture.read_bytes().startswith(b"\x89PNG\r\n\x1a\n")


def test_top_view_reports_a_file_it_cannot_read(tmp_path):
    pytest.importorskip("matplotlib")
    done = run_example("top_view.py", tmp_path / "missing.las", tmp_path / "top.png")
    assert done.returncode == 1
    assert "missing.las" in done.stderr
    assert not (tmp_path / "top.png").exists()


def test_survey_raster_counts_the_classes_and_draws_the_raster_on_a_cluster(tmp_path, tiles):
    pytest.importorskip("distributed")
    pytest.importorskip("matplotlib")
    picture = tmp_path / "raster.png"
    done = run_example("survey_raster.py", tiles, picture, "--recursive", "--workers", 2)
    assert done.returncode == 0, done.stderr
    assert picture.read_bytes().startswith(b"\x89PNG\r\n\x1a\n")
    counts = {}
    for path in tiles.glob("*/*"):
        with tavrine.open(path) as reader:
            for value in reader.read(fields=["classification"])["classification"].tolist():
                counts[value] = counts.get(value, 0) + 1
    lines = done.stdout.splitlines()
    assert lines[0] == "class  points"
    assert {int(line.split()[0]): int(line.split()[1]) for line in lines[1:-1]} == counts


def test_survey_raster_reports_a_folder_it_cannot_read(tmp_path):
    pytest.importorskip("distributed")
    done = run_example("survey_raster.py", tmp_path / "missing", tmp_path / "raster.png", "--workers", 1)
    assert done.returncode == 1
    assert "missing" in done.stderr
    assert not (tmp_path / "raster.png").exists()
