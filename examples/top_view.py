#!/usr/bin/env python3
"""Draws a top view of a lidar tile, coloured by height, into a PNG.

    top_view.py INPUT.las|kvr OUTPUT.png

The tile's points are binned into square cells (about eight points to a cell,
at most 1000 cells along a side) and each cell shows the mean height of its
points; cells without points stay blank. The points are read a million at a
time, so a tile of any size fits in memory. Needs the tavrine module, numpy
and matplotlib; draws without a display.
"""
import os
import sys

import matplotlib

matplotlib.use("Agg")  # files only, no window

import matplotlib.pyplot as plt  # noqa: E402 - after the backend is chosen
import numpy as np  # noqa: E402

import tavrine  # noqa: E402

BLOCK = 1_000_000      # points read at a time
POINTS_PER_CELL = 8
MAX_CELLS = 1000


def cell_grid(header, count):
    """The grid's lower left corner, cell size and cells along x and y."""
    min_x, min_y = header["min_x"], header["min_y"]
    width = max(header["max_x"] - min_x, 1e-9)
    height = max(header["max_y"] - min_y, 1e-9)
    cell = max(np.sqrt(width * height * POINTS_PER_CELL / max(count, 1)), max(width, height) / MAX_CELLS)
    columns = max(1, min(MAX_CELLS, int(np.ceil(width / cell))))
    rows = max(1, min(MAX_CELLS, int(np.ceil(height / cell))))
    return min_x, min_y, cell, columns, rows


def mean_heights(path):
    """The mean height of each cell (NaN where no point fell) and the grid's extent."""
    with tavrine.open(path) as reader:
        count = len(reader)
        min_x, min_y, cell, columns, rows = cell_grid(reader.header, count)
        sums = np.zeros(rows * columns)
        points = np.zeros(rows * columns)
        start = 0
        while start < count:
            try:
                xyz = reader.xyz(start, min(BLOCK, count - start))
            except tavrine.IncompleteFileError as error:
                # A cut or damaged file: draw the points read before its end.
                xyz, count = error.points, start + len(error.points)
                print(f"{path}: {error} (drawing the {count} points read)", file=sys.stderr)
            start += len(xyz)
            column = np.floor((xyz[:, 0] - min_x) / cell).astype(np.int64)
            row = np.floor((xyz[:, 1] - min_y) / cell).astype(np.int64)
            # The header's bounds may be off by a rounding (or a damaged file):
            # a point on the last edge goes into the last cell, one far off nowhere.
            column[column == columns] = columns - 1
            row[row == rows] = rows - 1
            inside = (column >= 0) & (column < columns) & (row >= 0) & (row < rows)
            index = row[inside] * columns + column[inside]
            sums += np.bincount(index, weights=xyz[inside, 2], minlength=rows * columns)
            points += np.bincount(index, minlength=rows * columns)
    with np.errstate(invalid="ignore", divide="ignore"):
        heights = (sums / points).reshape(rows, columns)
    extent = (min_x, min_x + columns * cell, min_y, min_y + rows * cell)
    return heights, extent


def draw(heights, extent, title, output):
    figure, axes = plt.subplots(figsize=(7, 6), dpi=100, layout="constrained")
    image = axes.imshow(heights, origin="lower", extent=extent, cmap="terrain", interpolation="nearest")
    figure.colorbar(image, ax=axes, shrink=0.85, label="height")
    axes.set_title(title)
    axes.set_xlabel("x")
    axes.set_ylabel("y")
    axes.set_aspect("equal")
    axes.ticklabel_format(useOffset=False, style="plain")
    axes.tick_params(axis="x", labelrotation=30)
    figure.savefig(output)
    plt.close(figure)


def main(argv):
    if len(argv) != 2:
        print("usage: top_view.py INPUT.las|kvr OUTPUT.png", file=sys.stderr)
        return 2
    path, output = argv
    try:
        heights, extent = mean_heights(path)
    except (tavrine.Error, OSError) as error:
        print(f"{path}: {error}", file=sys.stderr)
        return 1
    draw(heights, extent, os.path.basename(path), output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
