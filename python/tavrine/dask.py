"""Many tiles as one dask dataframe or array, on any dask scheduler.

    import tavrine.dask
    points = tavrine.dask.read("survey/*.kvr", fields=["x", "y", "z", "classification"])
    print(points.classification.value_counts().compute())
    xyz = tavrine.dask.read_array("survey/")          # (N, 3) float64

Each partition is a range of points of one tile; a KVR tile's ranges start
at its chunks, so that no chunk is decoded twice. The graph holds only the
paths and the ranges: it runs on a dask.distributed cluster whose workers
can read the files under the same paths, as on one machine. Needs dask
(python3-dask) and, for the dataframe, pandas; the rest of the module works
without them.
"""

import dataclasses
import glob
import os

import numpy as np

from . import _tavrine
from ._reader import _crs_text
from ._reader import open as _open
from ._selection import area_boxes, every_of, options_of

__all__ = ["Part", "partitions", "read", "read_array"]


@dataclasses.dataclass(frozen=True)
class Part:
    """One partition: points [start, start + count) of the file at `path`."""

    path: str
    start: int
    count: int


def _folder_files(folder, recursive):
    """A folder's files as the library lists them for the command line: its
    .las and .kvr files (any letter case) in byte order of their names, with
    `recursive` each sub-folder's at the place of its name."""
    files = _tavrine.input_files(os.fsencode(folder), recursive)
    if files is None:
        raise OSError(f"cannot read the folder {os.fsdecode(folder)!r} whole")
    return [os.fsdecode(f) for f in files]


def _files(paths_or_glob, recursive=False):
    """The files a path, a glob pattern, a folder or a list of them name, in order."""
    if isinstance(paths_or_glob, (str, bytes, os.PathLike)):
        paths_or_glob = [paths_or_glob]
    files = []
    for item in paths_or_glob:
        item = os.fsdecode(item)
        if os.path.isdir(item):
            files += _folder_files(item, recursive)
        elif glob.has_magic(item):
            files += sorted(p for p in glob.glob(item) if os.path.isfile(p))
        else:
            files.append(item)
    if not files:
        raise FileNotFoundError(f"no LAS or KVR file in {paths_or_glob!r}")
    return list(dict.fromkeys(files))  # each file once


def _ranges(count, starts, chunk_points, backed):
    """Ranges of about `chunk_points` points (at least that many but the
    last) that begin only at `starts` (every point where it is empty).

    A header's count is only a claim: ranges are cut up to the `backed`
    points the file's size can hold (None: it does not tell), and the last
    goes on to the claim, so that the read of a file that holds fewer ends
    with its IncompleteFileError in that partition."""
    if count == 0:
        return []
    if not starts:
        if backed is None:
            return [(0, count)]
        held = max(1, min(count, backed))
        ranges = [(first, min(chunk_points, held - first)) for first in range(0, held, chunk_points)]
        first, _ = ranges[-1]
        ranges[-1] = (first, count - first)
        return ranges
    cuts = [0]
    for start in starts:
        if start >= count:
            break
        if start - cuts[-1] >= chunk_points:
            cuts.append(start)
    cuts.append(count)
    return [(a, b - a) for a, b in zip(cuts, cuts[1:]) if b > a]


def _bounds_meet(header, boxes):
    """Whether the tile's header bounds meet any of the rectangles."""
    (min_x, min_y, _), (max_x, max_y, _) = header.mins, header.maxs
    return any(x0 <= max_x and min_x <= x1 and y0 <= max_y and min_y <= y1 for x0, y0, x1, y1 in boxes)


def partitions(paths_or_glob, chunk_points=2_000_000, recursive=False, selection=None):
    """The partitions that `read` and `read_array` cut the files into.

    Args:
        paths_or_glob: a path, a glob pattern ("survey/*.kvr"), a folder
            (its .las and .kvr files, any letter case) or a list of them.
        recursive: a folder also stands for the files of its sub-folders.
        chunk_points: the points a partition holds at the least (but a
            tile's last); a KVR tile's partitions group whole chunks.
        selection: a tavrine.Selection: a tile whose header's bounds miss
            every one of its areas has no partition; with an `every` above
            1, a tile is one partition, where its every Nth point counts.

    Returns:
        A list of tavrine.dask.Part, tile after tile.

    Raises:
        FileNotFoundError: no file named; OSError and tavrine.Error for a
            file that cannot be opened.
        ValueError: chunk_points below 1.
    """
    if chunk_points < 1:
        raise ValueError("chunk_points must be at least 1")
    options_of(selection)  # anything but a Selection fails here
    boxes = area_boxes(selection)
    whole_tiles = every_of(selection) > 1
    parts = []
    for path in _files(paths_or_glob, recursive):
        with _open(path, threads=1) as reader:
            if boxes is not None and not _bounds_meet(reader.header, boxes):
                continue
            backed = reader._points_backed or None
            if whole_tiles:
                ranges = [(0, len(reader))] if len(reader) > 0 else []
            else:
                ranges = _ranges(len(reader), reader.chunk_starts(), int(chunk_points), backed)
        parts += [Part(path, start, count) for start, count in ranges]
    return parts


def _columns(points):
    """A structured array as the dataframe's columns: a field of several
    values per point (pairs, triples) becomes NAME_0, NAME_1 ..."""
    columns = {}
    for name in points.dtype.names:
        values = points[name]
        if values.ndim == 1:
            columns[name] = values
        else:
            for k in range(values.shape[1]):
                columns[f"{name}_{k}"] = values[:, k]
    return columns


def _frame(points, path_column, path, categories):
    import pandas as pd

    frame = pd.DataFrame(_columns(points), copy=False)
    if path_column is not None:
        frame[path_column] = pd.Categorical([path] * len(points), categories=categories)
    return frame


def _read_part(part, fields, threads, path_column, categories, selection=None, to_crs=None):
    """A partition's points as a pandas DataFrame (what the workers run)."""
    with _open(part.path, threads=threads, to_crs=to_crs) as reader:
        points = reader.read(part.start, part.count, fields=fields, selection=selection)
    return _frame(points, path_column, part.path, categories)


def _read_rows(part, threads, selection=None, to_crs=None):
    """A partition's coordinates as (N, 3) float64 rows."""
    with _open(part.path, threads=threads, to_crs=to_crs) as reader:
        if selection is None and to_crs is None:
            return reader.xyz(part.start, part.count)
        points = reader.read(part.start, part.count, fields=["x", "y", "z"], selection=selection)
        return np.stack([points["x"], points["y"], points["z"]], axis=1)


def _field_types(path):
    """The type and shape of each field of a file's whole read."""
    with _open(path, threads=1) as reader:
        return {name: reader.dtype.fields[name][0] for name in reader.dtype.names}


def _shown_type(dtype):
    return str(dtype.base) + (f" of shape {dtype.shape}" if dtype.shape else "")


def _common_fields(files, fields):
    """`fields`, or the fields every file's whole read has, in the first
    file's order; each of one type and shape in every file that has it.

    An extra attribute is the file's own: two tiles may give one name two
    types or shapes. The frame's columns take the first tile's, so another
    tile's values would come out as NaN, or missing: refused here, before any
    partition is read."""
    types = {path: _field_types(path) for path in files}
    if fields is None:
        common = None
        for path in files:
            # A field of raw bytes makes no column.
            names = [n for n in types[path] if n != "extra_bytes"]
            common = names if common is None else [n for n in common if n in names]
    else:
        common = list(fields)
    for name in common:
        first = None
        for path in files:
            dtype = types[path].get(name)
            if dtype is None:
                continue
            if first is None:
                first = (path, dtype)
            elif dtype != first[1]:
                raise ValueError(f"the attribute {name!r} is {_shown_type(first[1])} in {first[0]!r} but "
                                 f"{_shown_type(dtype)} in {path!r}: the tiles of one frame must agree on it")
    return common


def read(paths_or_glob, fields=None, chunk_points=2_000_000, threads=1, path_column=None, recursive=False,
         selection=None, to_crs=None):
    """Reads the points of many tiles as one dask dataframe.

    Args:
        paths_or_glob, recursive: as for `partitions`.
        fields: the fields to read, as tavrine.Reader.read takes them; None
            for those every file's whole read has (but the raw extra
            bytes). A field of several values per point becomes the
            columns NAME_0, NAME_1 ...
        chunk_points: the points of a partition at the least, as for
            `partitions`.
        threads: threads decoding each partition (None: every CPU the
            worker may run on); dask runs partitions side by side.
        path_column: the name of a column to add that holds each point's
            file path (a categorical); None for none.
        selection: a tavrine.Selection: only the points it keeps, as the
            command line writes them; tiles whose header bounds miss all of
            its areas have no partition (see `partitions`).
        to_crs: x, y (and z, where both systems have a vertical part) in
            this coordinate system, as tavrine.Reader.read gives them (a
            pyproj.CRS is taken as its WKT); the areas of a selection stay
            in each file's own system.

    Returns:
        A dask.dataframe.DataFrame with one partition per tavrine.dask.Part;
        its divisions are unknown. Nothing is read before it is computed.

    Raises:
        ImportError: dask or pandas is missing.
        What `partitions` raises; ValueError for a field the first file
        lacks, and for a field that two tiles give another type or shape
        (an extra attribute of one name), naming the tiles. When computed: what Reader.read raises in a worker (an
        IncompleteFileError for a tile whose points end early).
    """
    import dask.dataframe as dd

    to_crs = _crs_text(to_crs)
    files = _files(paths_or_glob, recursive)
    parts = partitions(files, chunk_points, selection=selection)
    fields = _common_fields(files, fields)
    with _open(files[0], threads=1) as reader:
        meta = _frame(reader.read(0, 0, fields=fields), path_column, "", files)
    if not parts:
        return dd.from_pandas(meta, npartitions=1)
    return dd.from_map(_read_part, parts, fields=fields, threads=threads, path_column=path_column,
                       categories=files, selection=selection, to_crs=to_crs, meta=meta, enforce_metadata=False,
                       label="tavrine-read")


def read_array(paths_or_glob, chunk_points=2_000_000, threads=1, recursive=False, selection=None, to_crs=None):
    """Reads the coordinates of many tiles as one dask array.

    Args:
        paths_or_glob, chunk_points, threads, recursive, selection, to_crs:
            as for `read`.

    Returns:
        An (N, 3) float64 dask.array.Array of x, y and z rows, scaled and
        offset as the command line prints them, one block per
        tavrine.dask.Part (N is the sum of the headers' counts; with a
        selection, unknown until computed).

    Raises:
        ImportError: dask is missing; and what `partitions` raises. When
        computed: what Reader.xyz raises in a worker.
    """
    import dask
    import dask.array as da

    to_crs = _crs_text(to_crs)
    parts = partitions(paths_or_glob, chunk_points, recursive, selection=selection)
    blocks = [da.from_delayed(dask.delayed(_read_rows, pure=True)(part, threads, selection, to_crs),
                              shape=(part.count if selection is None else np.nan, 3), dtype=np.float64)
              for part in parts]
    if not blocks:
        return da.zeros((0, 3), dtype=np.float64)
    return da.concatenate(blocks, axis=0)
