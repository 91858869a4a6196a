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
