#!/usr/bin/env python3
"""Writes a synthetic lidar tile: rolling hills cut by a winding river valley.

    make_demo_tile.py OUTPUT.las [--points N] [--format 1|3] [--seed S]

The tile is 1000 m square, an uncompressed LAS 1.2 file of point data
format 3 (GPS time and colours; format 1 without colours), millimetre
coordinates. Ground points are class 2, the river's surface class 9.
Needs numpy only.
"""
import argparse
import struct
import sys

import numpy as np

SIZE = 1000.0                       # metres along each side
OFFSET = (500000.0, 4000000.0, 0.0)
SCALE = 0.001


def terrain(x, y, rng):
    """Heights in metres at (x, y), metres from the tile's lower left corner,
    and whether each point lies on the river."""
    # Hills: a few broad bumps and a gentle slope down towards the east.
    hills = np.full_like(x, 180.0) - 0.03 * x
    for cx, cy, height, width in ((220, 780, 55, 160), (760, 840, 40, 130), (640, 220, 48, 170),
                                  (180, 260, 30, 110), (900, 470, 25, 90)):
        hills += height * np.exp(-((x - cx) ** 2 + (y - cy) ** 2) / (2 * width ** 2))
    hills += 3.0 * np.sin(x / 37.0) * np.cos(y / 53.0)   # small ridges
    # The valley follows a meandering centre line and carves the hills down to
    # a floor that falls with the river.
    centre = 500.0 + 140.0 * np.sin(x / 160.0) + 40.0 * np.sin(x / 61.0)
    distance = np.abs(y - centre)
    floor = 150.0 - 0.02 * x
    carve = np.exp(-(distance / 110.0) ** 2)
    z = hills * (1.0 - carve) + floor * carve
    water = distance < 12.0
    z[water] = floor[water] - 0.5
    z[~water] += rng.normal(0.0, 0.08, np.count_nonzero(~water))   # the ground's roughness
    return z, water


def point_records(count, point_format, rng):
    x = rng.uniform(0.0, SIZE, count)
    y = rng.uniform(0.0, SIZE, count)
    z, water = terrain(x, y, rng)
    # Lines of flight run south to north: points ordered by line, then by time.
    order = np.lexsort((y, np.floor(x / 100.0)))
    x, y, z, water = x[order], y[order], z[order], water[order]

    fields = [("X", "<i4"), ("Y", "<i4"), ("Z", "<i4"), ("intensity", "<u2"), ("returns", "u1"),
              ("classification", "u1"), ("scan_angle_rank", "i1"), ("user_data", "u1"),
              ("point_source_id", "<u2"), ("gps_time", "<f8")]
    if point_format == 3:
        fields += [("red", "<u2"), ("green", "<u2"), ("blue", "<u2")]
    records = np.zeros(count, dtype=fields)
    records["X"] = np.round(x / SCALE)
    records["Y"] = np.round(y / SCALE)
    records["Z"] = np.round(z / SCALE)
    records["intensity"] = np.where(water, rng.integers(5, 30, count), rng.integers(300, 900, count))
    records["returns"] = 1 | 1 << 3                       # return 1 of 1
    records["classification"] = np.where(water, 9, 2)
    line = np.floor(x / 100.0)
    records["scan_angle_rank"] = np.clip(np.round((x - 100.0 * line - 50.0) * 0.4), -20, 20)
    records["point_source_id"] = 1 + line
    records["gps_time"] = 300000.0 + line * 60.0 + y / 20.0
    if point_format == 3:
        # Meadow green on the low ground, brown on the tops, dark blue water.
        t = np.clip((z - 130.0) / 110.0, 0.0, 1.0)
        red, green, blue = (70 + 110 * t) * 256, (120 + 20 * t) * 256, (50 + 30 * t) * 256
        records["red"] = np.where(water, 30 * 256, red)
        records["green"] = np.where(water, 60 * 256, green)
        records["blue"] = np.where(water, 120 * 256, blue)
    return records


def header(count, point_format, record_length, bounds):
    (min_x, max_x), (min_y, max_y), (min_z, max_z) = bounds
    return b"".join([
        b"LASF",
        struct.pack("<HH", 0, 0),                          # file source id, global encoding
        bytes(16),                                         # project id
        struct.pack("<BB", 1, 2),                          # version 1.2
        b"tavrine demo".ljust(32, b"\0"),                  # system identifier
        b"make_demo_tile.py".ljust(32, b"\0"),             # generating software
        struct.pack("<HH", 1, 2026),                       # creation day, year
        struct.pack("<HII", 227, 227, 0),                  # header size, offset to points, no records
        struct.pack("<BHI", point_format, record_length, count),
        struct.pack("<5I", count, 0, 0, 0, 0),             # points by return
        struct.pack("<3d", SCALE, SCALE, SCALE),
        struct.pack("<3d", *OFFSET),
        struct.pack("<6d", max_x, min_x, max_y, min_y, max_z, min_z),
    ])


def main(argv):
    parser = argparse.ArgumentParser(description="Writes a synthetic LAS 1.2 tile of hills and a river valley.")
    parser.add_argument("output", help="the LAS file to write")
    parser.add_argument("--points", type=int, default=300_000, help="how many points (default 300000)")
    parser.add_argument("--format", type=int, choices=(1, 3), default=3, dest="point_format",
                        help="point data format: 3 with colours (default), 1 without")
    parser.add_argument("--seed", type=int, default=1, help="seed of the random points (default 1)")
    args = parser.parse_args(argv)
    if args.points < 1:
        parser.error("--points must be at least 1")

    rng = np.random.default_rng(args.seed)
    records = point_records(args.points, args.point_format, rng)
    # The bounds of the stored coordinates, as a reader computes them back.
    bounds = [(float(records[name].min()) * SCALE + offset, float(records[name].max()) * SCALE + offset)
              for name, offset in zip(("X", "Y", "Z"), OFFSET)]
    head = header(args.points, args.point_format, records.dtype.itemsize, bounds)
    assert len(head) == 227
    with open(args.output, "wb") as out:
        out.write(head)
        out.write(records.tobytes())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
