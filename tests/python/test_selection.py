"""tavrine.Selection: the command line's points from read, iter and convert."""
import pickle
import shutil

import numpy as np
import pytest

import tavrine
from conftest import fixture_inputs
from las_bytes import las_file

CASES = {
    "classes": (["--class", "2,5-9"], dict(classes=[2, range(5, 10)])),
    "drop_and_returns": (["--drop-class", "0-3", "--return", "last"], dict(drop_classes="0-3", returns="last")),
    "areas": (["--area", "rect:1000,1999,1003.5,2000", "--area", "circle:1005,1990,0.2"],
              dict(areas=[("rect", 1000, 1999, 1003.5, 2000), ("circle", 1005, 1990, 0.2)])),
    "every_of_a_height_band": (["--z-range", "0.5,3", "--every", "4"], dict(z_range=(0.5, 3), every=4)),
    "flags": (["--drop-flag", "withheld,synthetic"], dict(drop_flags=["withheld", "synthetic"])),
}


def inputs(folder):
    """A plain file of 1,200 points and a few reference inputs, formats 6 and coded ones among them."""
    plain = folder / "plain.las"
    plain.write_bytes(las_file(1200))
    chosen = [plain]
    for path in fixture_inputs("reference"):
        if path.parent.name in ("kvr_default_rgb", "fmt6_v14_default", "fmt3_v12_allcols"):
            copy = folder / f"{path.parent.name}_{path.name}"
            shutil.copyfile(path, copy)
            chosen.append(copy)
    return chosen


def cli_raw(cli, path, args):
    status, out, _ = cli("--stdout", "--force", "txt", "--parse", "XYZ", *args, path)
    assert status == 0
    return [tuple(int(v) for v in line.split()) for line in out.splitlines()]


@pytest.mark.parametrize("case", CASES)
def test_read_iter_and_convert_keep_the_command_lines_points(tmp_path, cli, case):
    args, keywords = CASES[case]
    selection = tavrine.Selection(**keywords)
    for path in inputs(tmp_path):
        expected = cli_raw(cli, path, args)
        with tavrine.open(path, threads=2) as reader:
            points = reader.read(fields=["X", "Y", "Z"], selection=selection)
            assert list(zip(points["X"].tolist(), points["Y"].tolist(), points["Z"].tolist())) == expected, path
            blocks = list(reader.iter(97, fields=["X", "Y", "Z"], selection=selection))
            assert all(len(block) > 0 for block in blocks)
            joined = np.concatenate(blocks) if blocks else points[:0]
            assert joined.tobytes() == points.tobytes()
        out = tmp_path / "out"
        [result] = tavrine.convert(path, force="txt", parse="XYZ", output_dir=out, overwrite=True,
                                   selection=selection)
        assert result.ok
        with open(result.output, "rb") as text:
            lines = text.read().decode().splitlines()
        assert [tuple(int(v) for v in line.split()) for line in lines] == expected


def test_selection_values_repr_pickle_and_refusals():
    selection = tavrine.Selection(classes=[2, range(3, 6)], returns="first", areas=[("tile", 0, 0.5, 10)],
                                  z_range=(-1.5, 2e3), every=3)
    assert selection.options == (("class", "2,3-5"), ("return", "first"), ("area", "tile:0,0.5,10"),
                                 ("z-range", "-1.5,2000.0"), ("every", "3"))
    assert repr(selection).startswith("tavrine.Selection(classes=[2, range(3, 6)], returns='first'")
    again = pickle.loads(pickle.dumps(selection))
    assert again == selection and again.options == selection.options
    assert eval(repr(selection), {"tavrine": tavrine}) == selection
    assert not tavrine.Selection() and selection
    assert tavrine.Selection(areas=("circle", 1, 2, 0)).options == (("area", "circle:1,2,0"),)

    refusals = {
        "--class: '256' is not a class (0 to 255)": dict(classes=256),
        "--area: 'rect:1,0,0,1' has a minimum above its maximum": dict(areas=[("rect", 1, 0, 0, 1)]),
        "--area: 'circle:0,0,-1' has a negative radius": dict(areas=[("circle", 0, 0, -1)]),
        "--every: '0' is not a whole number of 1 or more": dict(every=0),
        "--return: '16' is not a return number (0 to 15); or first, last, single": dict(returns=[16]),
        "--drop-flag: 'hidden' is not a flag (withheld, synthetic, key-point, overlap)": dict(drop_flags="hidden"),
        "--z-range: 'inf' is not a decimal number": dict(z_range=(0, float("inf"))),
        "--time-range: '3,2' has its minimum above its maximum": dict(time_range=(3, 2)),
    }
    for message, keywords in refusals.items():
        with pytest.raises(ValueError) as refused:
            tavrine.Selection(**keywords)
        assert str(refused.value) == message
    with pytest.raises(TypeError):
        tavrine.Selection(every=2.5)
    with tavrine.open(pathlib_sample()) as reader, pytest.raises(TypeError):
        reader.read(selection={"classes": 2})


def pathlib_sample():
    import os
    return os.environ["TAVRINE_SAMPLE"]


def test_time_range_on_points_without_time_raises(tmp_path):
    path = tmp_path / "timeless.las"
    path.write_bytes(las_file(10))
    with tavrine.open(path) as reader, pytest.raises(tavrine.Error):
        reader.read(selection=tavrine.Selection(time_range=(0, 1)))
