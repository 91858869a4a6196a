import os
import pathlib
import subprocess

import pytest


@pytest.fixture(scope="session")
def cli():
    """Runs the command line on one file; answers (status, stdout text, stderr text)."""
    program = os.environ["TAVRINE_CLI"]

    def run(*args):
        done = subprocess.run([program, "--quiet", *map(str, args)], capture_output=True)
        return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")

    return run


def fixture_inputs(kind):
    """Every distinct input file of a fixture set (reference or damaged), or none."""
    root = pathlib.Path(os.environ.get("TAVRINE_FIXTURES_DIR", "")) / kind
    if not root.is_dir():
        return []
    return sorted(p for p in root.glob("*/in*.*") if p.suffix in (".las", ".kvr"))


@pytest.fixture(scope="session")
def fidelity_files(tmp_path_factory):
    """The folder of files that tests/tools/make_fidelity_files.cpp writes with
    the tests' LAS and KVR builders, and what their points were built with."""
    import json
    folder = tmp_path_factory.mktemp("fidelity")
    subprocess.run([os.environ["TAVRINE_MAKE_FIDELITY_FILES"], str(folder)], check=True)
    return folder, json.loads((folder / "points.json").read_text())


@pytest.fixture(scope="session")
def tiles(tmp_path_factory):
    """A small survey in two sub-folders: LAS and KVR tiles of point formats 0
    to 3 and of 500 to 1,750 points (tests/tools/make_tiles.cpp)."""
    folder = tmp_path_factory.mktemp("tiles")
    subprocess.run([os.environ["TAVRINE_MAKE_TILES"], str(folder), "6"], check=True)
    return folder
