"""Plain LAS 1.2 files of point format 0, built in memory for the tests."""
import struct

import numpy as np

POINT = np.dtype([("X", "<i4"), ("Y", "<i4"), ("Z", "<i4"), ("intensity", "<u2"), ("returns", "u1"),
                  ("classification", "u1"), ("scan_angle_rank", "i1"), ("user_data", "u1"),
                  ("point_source_id", "<u2")])
HEADER_SIZE = 227


def header(claimed_points):
    """A 227-byte header without records that claims `claimed_points` points (up to 2^32 - 1)."""
    return struct.pack("<4sHH16sBB32s32sHHHIIBHI20s3d3d6d", b"LASF", 0, 0, bytes(16), 1, 2, b"tests", b"tests",
                       1, 2024, HEADER_SIZE, HEADER_SIZE, 0, 0, POINT.itemsize, claimed_points, bytes(20),
                       0.01, 0.01, 0.01, 1000.0, 2000.0, 0.0, 1e6, -1e6, 1e6, -1e6, 1e6, -1e6)


def records(count, first=0):
    """Points `first` to `first + count - 1`: each field a function of the point's index."""
    index = np.arange(first, first + count, dtype=np.int64)
    points = np.zeros(count, POINT)
    points["X"] = index
    points["Y"] = -2 * index
    points["Z"] = index % 100_000
    points["intensity"] = index % 65_536
    points["returns"] = 0x09  # return 1 of 1
    points["classification"] = index % 32
    return points.tobytes()


def las_file(count, claimed=None):
    """A whole file of `count` points whose header claims `claimed` (default: `count`)."""
    return header(count if claimed is None else claimed) + records(count)


def header_14(claimed_points):
    """A 375-byte LAS 1.4 header without records whose 64-bit count claims `claimed_points`."""
    legacy = bytearray(header(0))
    legacy[25] = 4  # version 1.4
    legacy[94:96] = (375).to_bytes(2, "little")    # header size
    legacy[96:100] = (375).to_bytes(4, "little")   # offset to the points
    return bytes(legacy) + struct.pack("<QQIQ120s", 0, 0, 0, claimed_points, bytes(120))


def vlr(user_id, record_id, payload, description=b""):
    """One variable length record (54-byte header and its payload)."""
    return struct.pack("<H16sHH32s", 0, user_id, record_id, len(payload), description) + payload


def las_file_with_records(count, vlrs, global_encoding=0):
    """A file of `count` points with these records between header and points."""
    blob = b"".join(vlrs)
    head = bytearray(header(count))
    head[6:8] = global_encoding.to_bytes(2, "little")
    head[96:100] = (HEADER_SIZE + len(blob)).to_bytes(4, "little")  # offset to the points
    head[100:104] = len(vlrs).to_bytes(4, "little")                 # number of records
    return bytes(head) + blob + records(count)


def geo_keys(entries):
    """The GeoKeyDirectory record's payload for (key id, value) pairs."""
    shorts = [1, 1, 0, len(entries)]
    for key, value in entries:
        shorts += [key, 0, 1, value]
    return struct.pack(f"<{len(shorts)}H", *shorts)
