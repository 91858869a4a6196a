"""tavrine.convert against the command line and the reference conversions."""
import json
import os
import pathlib
import shutil
import subprocess

import pytest

import tavrine
from conftest import fixture_inputs

SAMPLE = pathlib.Path(os.environ["TAVRINE_SAMPLE"])
REFERENCE = pathlib.Path(os.environ.get("TAVRINE_FIXTURES_DIR", "")) / "reference"

# The command line's options and the same as keyword arguments.
OPTION_CASES = {
    "defaults": ([], {}),
    "parse_and_millimetres": (["--parse", "xyzRGB", "--precision", "mm"], {"parse": "xyzRGB", "precision": "mm"}),
    "plain_text_by_comma": (["--force", "txt", "--separator", "comma"], {"force": "txt", "separator": "comma"}),
    "points_with_time_on_two_threads": (["--force", "pts", "--parse", "xyzit", "--precision", "0.001mm",
                                         "--threads", "2"],
                                        {"force": "pts", "parse": "xyzit", "precision": "0.001mm", "threads": 2}),
}


def some_inputs(folder):
    """The sample and a few reference inputs (a PTX record, a damaged file), each under a name of its own."""
    chosen = [SAMPLE] + [p for p in fixture_inputs("reference")
                         if p.parent.name in ("kvr_default_rgb", "kvr_fewer_announced", "kvr_fail_version0",
                                              "fmt3_v12_allcols", "fmt6_v14_default")
                         or p.parent.name.startswith("rec_ptx_auto")]
    copies = []
    for path in chosen:
        copy = folder / f"{path.parent.name}_{path.name}"
        shutil.copyfile(path, copy)
        copies.append(copy)
    return copies


def files_of(folder):
    return {p.name: p.read_bytes() for p in folder.iterdir()} if folder.is_dir() else {}


@pytest.mark.parametrize("args, kwargs", OPTION_CASES.values(), ids=OPTION_CASES.keys())
def test_writes_the_bytes_the_command_line_writes(tmp_path, args, kwargs):
    inputs = some_inputs(tmp_path)
    cli = subprocess.run([os.environ["TAVRINE_CLI"], "--quiet", *args, "-o", tmp_path / "cli", *inputs],
                         capture_output=True)

    results = tavrine.convert(inputs, output_dir=tmp_path / "library", **kwargs)

    assert files_of(tmp_path / "library") == files_of(tmp_path / "cli")
    assert [r.input for r in results] == [str(p) for p in inputs]
    assert (cli.returncode == 0) == all(r.ok for r in results)
    for r in results:
        if r.output is not None:
            assert pathlib.Path(r.output).parent == tmp_path / "library"
            assert pathlib.Path(r.output).is_file()


def reference_cases():
    manifest = REFERENCE / "manifest.json"
    if not manifest.is_file():
        return []
    return [pytest.param(case, id=case["name"]) for case in json.loads(manifest.read_text())["cases"]]


KEYWORDS = {"--parse": "parse", "--precision": "precision", "--force": "force"}


@pytest.mark.parametrize("case", reference_cases())
def test_reference_conversions(tmp_path, case):
    args, kwargs = case["args"], {}
    for k in range(0, len(args), 2):
        kwargs[KEYWORDS[args[k]]] = args[k + 1]
    inputs = []
    for name in case["inputs"]:
        inputs.append(tmp_path / pathlib.Path(name).name)
        shutil.copyfile(REFERENCE / name, inputs[-1])

    results = tavrine.convert(inputs, **kwargs)

    assert len(results) == len(case["expect"])
    written = {e["output"] for e in case["expect"] if e["status"] != "open_failed"}
    assert {p.name for p in tmp_path.iterdir()} == {p.name for p in inputs} | written
    for result, expect in zip(results, case["expect"]):
        assert result.input == str(tmp_path / expect["input"])
        assert result.ok == (expect["status"] == "ok"), result.messages
        if expect["status"] == "open_failed":
            assert result.output is None
            continue
        output = tmp_path / expect["output"]
        assert output.read_bytes() == (REFERENCE / expect["expected"]).read_bytes()
        if expect["status"] == "ok":
            assert result.output == str(output)
            # Warnings (a PTS file's missing header, say) may come; no error.
            assert not any(line.startswith("ERROR:") for line in result.messages.splitlines())


def test_a_missing_file_fails_alone(tmp_path):
    shutil.copyfile(SAMPLE, tmp_path / "sample.kvr")
    results = tavrine.convert([tmp_path / "missing.las", str(tmp_path / "sample.kvr")])
    assert results == [
        tavrine.ConvertResult(str(tmp_path / "missing.las"), None, False,
                              f"ERROR: cannot open file '{tmp_path / 'missing.las'}'\nERROR: cannot open file.\n"),
        tavrine.ConvertResult(str(tmp_path / "sample.kvr"), str(tmp_path / "sample.pts"), True, ""),
    ]
    assert sorted(p.name for p in tmp_path.iterdir()) == ["sample.kvr", "sample.pts"]


def test_output_dir_is_made_and_a_folder_stands_for_its_files(tmp_path):
    tiles = tmp_path / "tiles"
    (tiles / "deeper").mkdir(parents=True)
    shutil.copyfile(SAMPLE, tiles / "b.kvr")
    shutil.copyfile(SAMPLE, tiles / "deeper" / "a.kvr")
    out = tmp_path / "made" / "here"

    flat = tavrine.convert(tiles, output_dir=out, force="txt")
    assert [(r.input, r.output, r.ok) for r in flat] == [(str(tiles / "b.kvr"), str(out / "b.txt"), True)]

    deep = tavrine.convert(tiles, output_dir=out, force="txt", recursive=True)
    assert [(r.input, r.output, r.ok, r.messages) for r in deep] == [
        (str(tiles / "b.kvr"), None, False, "WARNING: file exists, enable overwrite.\n"),
        (str(tiles / "deeper" / "a.kvr"), str(out / "deeper" / "a.txt"), True, "")]
    assert (out / "b.txt").read_bytes() == (out / "deeper" / "a.txt").read_bytes()


def test_an_existing_output_stays_unless_overwrite(tmp_path):
    shutil.copyfile(SAMPLE, tmp_path / "sample.kvr")
    (tmp_path / "sample.pts").write_bytes(b"earlier")

    kept = tavrine.convert(tmp_path / "sample.kvr")
    assert (kept[0].ok, kept[0].output, kept[0].messages) == (False, None, "WARNING: file exists, enable overwrite.\n")
    assert (tmp_path / "sample.pts").read_bytes() == b"earlier"

    replaced = tavrine.convert(tmp_path / "sample.kvr", overwrite=True)
    assert (replaced[0].ok, replaced[0].output) == (True, str(tmp_path / "sample.pts"))
    assert (tmp_path / "sample.pts").read_bytes() != b"earlier"


@pytest.mark.parametrize("kwargs, message", [
    ({"precision": "km"}, "--precision: km not in {0.001mm,0.01mm,0.1mm,cm,mm,original}"),
    ({"force": "xyz"}, "--force: xyz not in {pts,txt,csv}"),
    ({"separator": "pipe"}, "--separator: pipe not in {comma,tab,dot,period,colon,semicolon,hyphen,minus,space}"),
    ({"threads": 5000}, "--threads: Value 5000 not in range 1 to 4096"),
    # Past what a C parameter holds: the same ValueError, not a conversion's TypeError.
    ({"threads": -1}, "--threads: Value -1 not in range 1 to 4096"),
    ({"threads": 2**40}, "--threads: Value 1099511627776 not in range 1 to 4096"),
])
def test_refuses_what_the_command_line_refuses(tmp_path, kwargs, message):
    shutil.copyfile(SAMPLE, tmp_path / "sample.kvr")
    with pytest.raises(ValueError) as raised:
        tavrine.convert(tmp_path / "sample.kvr", **kwargs)
    assert str(raised.value) == message
    assert [p.name for p in tmp_path.iterdir()] == ["sample.kvr"]


def test_an_output_dir_that_cannot_be_made_raises_os_error(tmp_path):
    shutil.copyfile(SAMPLE, tmp_path / "sample.kvr")
    (tmp_path / "file").write_bytes(b"")
    with pytest.raises(NotADirectoryError):
        tavrine.convert(tmp_path / "sample.kvr", output_dir=tmp_path / "file" / "below")
