"""A header may claim far more points than its file holds (up to 2^63 - 1): no
entry point sizes memory or work by the claim, only by the points read."""
import json
import os
import subprocess
import sys

import numpy as np
import pytest

import tavrine
from las_bytes import header, header_14, records

HELD = 5
# The bytes, and the count the header claims.
FILES = {
    "claims_2e7": (lambda: header(20_000_000) + records(HELD), 20_000_000),
    "claims_2^32-1": (lambda: header(2**32 - 1) + records(HELD), 2**32 - 1),
    "las14_claims_2^63": (lambda: header_14(2**63 + 7) + records(HELD), 2**63 + 7),
}
# Each call on an open reader `r`, and the first point it answers.
CALLS = {
    "read": ("r.read()", 0),
    "read_with_a_count": ("r.read(0, len(r))", 0),
    "read_from_the_third": ("r.read(2, len(r) - 2)", 2),
    "xyz": ("r.xyz()", 0),
    "xyz_with_a_count": ("r.xyz(0, len(r) - 1)", 0),
    "iter_in_one_block": ("list(r.iter(len(r)))", 0),
    "iter_in_blocks": ("list(r.iter())", 0),
}

# Run in a process of its own that may take 512 MiB more address space
# than it holds once the reader is open: an array sized by the claim
# cannot be made there.
CHILD = """
import json, resource, sys
import numpy as np
import tavrine
r = tavrine.open(sys.argv[1], threads=1)
status = open("/proc/self/status").read().split("VmSize:")[1]
limit = int(status.split()[0]) * 1024 + (512 << 20)
resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
try:
    eval(sys.argv[2])
    print(json.dumps({"complete": True}))
except tavrine.IncompleteFileError as error:
    points = error.points
    xyz = points if points.dtype == np.float64 else np.stack([points[a] for a in "xyz"], axis=1)
    print(json.dumps({"message": str(error), "xyz": xyz.tolist(), "claimed": len(r)}))
"""


@pytest.mark.parametrize("call, first", CALLS.values(), ids=CALLS.keys())
@pytest.mark.parametrize("build, claim", FILES.values(), ids=FILES.keys())
def test_a_claim_beyond_the_file_costs_only_the_points_it_holds(tmp_path, build, claim, call, first):
    path = tmp_path / "claims.las"
    path.write_bytes(build())
    with tavrine.open(path) as reader:
        claimed = len(reader)  # at most 2^63 - 1
    expected = np.array([[0.01 * i + 1000.0, -0.02 * i + 2000.0, 0.01 * i] for i in range(HELD)])

    done = subprocess.run([sys.executable, "-c", CHILD, str(path), call], capture_output=True, text=True,
                          env={**os.environ, "OPENBLAS_NUM_THREADS": "1"})

    assert done.returncode == 0, done.stderr
    outcome = json.loads(done.stdout)
    assert outcome["claimed"] == claimed
    assert outcome["message"] == f"WARNING: end-of-file after {HELD} of {claim} points"
    assert np.array_equal(np.array(outcome["xyz"]).reshape(-1, 3), expected[first:])


@pytest.mark.parametrize("build, claim", FILES.values(), ids=FILES.keys())
def test_dask_partitions_are_cut_from_the_points_the_file_holds(tmp_path, build, claim):
    # Ranges up to what the file's size holds, the last one on to the claim,
    # whose read then ends with the file's IncompleteFileError.
    import tavrine.dask
    path = tmp_path / "claims.las"
    path.write_bytes(build())
    with tavrine.open(path) as reader:
        claimed = len(reader)
    parts = tavrine.dask.partitions(path, chunk_points=2)
    assert len(parts) <= path.stat().st_size // 20 // 2 + 1  # records of 20 bytes
    assert [p.start for p in parts] == list(range(0, 2 * len(parts), 2))
    assert parts[-1].start + parts[-1].count == claimed
    z = []
    with tavrine.open(path) as reader:
        for part in parts:
            try:
                z += reader.read(part.start, part.count, fields=["z"])["z"].tolist()
            except tavrine.IncompleteFileError as error:
                z += error.points["z"].tolist()
                break
    assert z == [0.01 * i for i in range(HELD)]
