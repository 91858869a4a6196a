#!/usr/bin/env python3
"""Counts the classes of a folder of tiles and draws their height raster, with dask.

    survey_raster.py FOLDER OUTPUT.png [--cell METRES] [--recursive]
                     [--scheduler ADDRESS | --workers N]

Every .las and .kvr tile of FOLDER is read as one dask dataframe
(tavrine.dask.read): the points of each class are counted, and the highest
point of each square cell of the survey's extent (cells of --cell metres,
by default about a thousand along the longer side) makes the raster, saved
as a PNG coloured by height (cells without points stay blank). The work runs
on the dask.distributed scheduler at ADDRESS, whose workers must read the
tiles under the same paths, or on a cluster of N worker processes started
on this machine (default 2). Needs the tavrine module, dask, distributed,
pandas and matplotlib; draws without a display.
"""
import argparse
import contextlib
import sys

import matplotlib

matplotlib.use("Agg")  # files only, no window

import dask  # noqa: E402
import matplotlib.pyplot as plt  # noqa: E402 - after the backend is chosen
import numpy as np  # noqa: E402

import tavrine  # noqa: E402
import tavrine.dask  # noqa: E402

MAX_CELLS = 1000


def statistics(folder, cell, recursive):
    """The points of each class (a pandas Series) and the highest point of each cell.

    Answers (classes, raster, extent): the raster a 2-D array of heights,
    NaN where no point fell, row 0 at the south. Two passes over the
    points: the extent (a header's bounding box is only a claim), then the
    counts and the cells."""
    points = tavrine.dask.read(folder, fields=["x", "y", "z", "classification"], recursive=recursive)
    low_x, high_x, low_y, high_y = dask.compute(points.x.min(), points.x.max(), points.y.min(), points.y.max())
    width, height = max(high_x - low_x, 1e-9), max(high_y - low_y, 1e-9)
    if cell is None:
        cell = max(width, height) / MAX_CELLS
    columns, rows = int(np.ceil(width / cell)) + 1, int(np.ceil(height / cell)) + 1
    column = ((points.x - low_x) / cell).astype("int64").clip(0, columns - 1)
    row = ((points.y - low_y) / cell).astype("int64").clip(0, rows - 1)
    classes, highest = dask.compute(points.classification.value_counts(), points.z.groupby(row * columns + column).max())
    raster = np.full(rows * columns, np.nan)
    raster[highest.index.to_numpy()] = highest.to_numpy()
    extent = (low_x, low_x + columns * cell, low_y, low_y + rows * cell)
    return classes.sort_index(), raster.reshape(rows, columns), extent


def draw(raster, extent, output):
    figure, axes = plt.subplots(figsize=(8, 8 * raster.shape[0] / max(raster.shape[1], 1) + 0.5))
    image = axes.imshow(raster, origin="lower", extent=extent, cmap="terrain")
    figure.colorbar(image, ax=axes, label="highest point (m)")
    axes.set_xlabel("x (m)")
    axes.set_ylabel("y (m)")
    figure.savefig(output, dpi=100, bbox_inches="tight")
    plt.close(figure)


def main(argv):
    parser = argparse.ArgumentParser(description="Class counts and a height raster of a folder of tiles, with dask.")
    parser.add_argument("folder", help="the folder of .las and .kvr tiles")
    parser.add_argument("output", help="the PNG to write")
    parser.add_argument("--cell", type=float, help="the raster's cell size in metres")
    parser.add_argument("--recursive", action="store_true", help="also the tiles of sub-folders")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--scheduler", help="the address of a running dask.distributed scheduler")
    where.add_argument("--workers", type=int, default=2, help="worker processes of a cluster on this machine")
    args = parser.parse_args(argv)

    from distributed import Client, LocalCluster

    with contextlib.ExitStack() as running:
        if args.scheduler:
            running.enter_context(Client(args.scheduler))
        else:
            cluster = running.enter_context(LocalCluster(n_workers=args.workers, threads_per_worker=1,
                                                         dashboard_address=None, silence_logs=40))
            running.enter_context(Client(cluster))
        try:
            classes, raster, extent = statistics(args.folder, args.cell, args.recursive)
        except (OSError, tavrine.Error) as error:
            print(f"survey_raster.py: {error}", file=sys.stderr)
            return 1
    print("class  points")
    for value, count in classes.items():
        print(f"{value:5d}  {count}")
    draw(raster, extent, args.output)
    print(f"raster of {raster.shape[1]} x {raster.shape[0]} cells written to {args.output}")
    return 0


# Worker processes of the cluster are spawned and may import this file:
# nothing runs but under the guard.
if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
