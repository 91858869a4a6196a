"""An open LAS or KVR file whose points are read into numpy arrays."""

import os
import stat
import threading
import warnings

import numpy as np

from ._errors import IncompleteFileError, TavrineWarning
from ._fields import FieldSet, apply_scales
from ._header import Header, Record
from ._selection import options_of
from ._tavrine import Reader as _Reader


class Reader:
    """An open LAS or KVR file. Made by `tavrine.open(path, threads=None)`.

    Use it as a context manager, or call close(). Threads may share a
    reader: its reads take turns, each getting exactly the points it asks
    for, and other Python threads run while the points decode.

    Attributes:
        dtype: the record type of a whole `read()`.
        fields: the names `read` and `iter` take in `fields`, the default
            ones first.
        extra_attributes: tuple of tavrine.ExtraAttribute, the attributes of
            the points' extra bytes.
        header: the file's tavrine.Header.

    len(reader) is the header's count of points, a claim that a damaged file
    may exceed.
    """

    __module__ = "tavrine"

    def __init__(self, path, threads=None, to_crs=None, from_crs=None):
        self._path = os.fspath(path)
        self._threads = threads
        self._crs = (_crs_text(to_crs), _crs_text(from_crs))
        self._in_other_systems = {}  # (to_crs, from_crs) -> a Reader of the same file in that system
        self._reader = _Reader(_system_path(path), self._path, 0 if threads is None else int(threads), *self._crs)
        self._said = 0
        self._warned = set()
        self._lock = threading.Lock()
        self._warn_new_lines(stacklevel=4)
        self._header = Header(self._reader.header, [Record(*r) for r in self._reader.records()],
                              self._reader.compressed)
        self._fields = FieldSet(self._reader.fields(), self._reader.extra_attributes())
        self._points_backed = _points_backed(self._path, self._header, self._header.compressed)
        self.dtype = self._fields.layout(None).dtype

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def close(self):
        """Lets go of the file; reading afterwards raises ValueError."""
        self._reader = None
        for other in self._in_other_systems.values():
            other.close()
        self._in_other_systems.clear()

    def _in_system(self, to_crs, from_crs):
        """This reader, or one of the same file whose x, y and z are in `to_crs`."""
        key = (_crs_text(to_crs), _crs_text(from_crs))
        if key == (None, None) or key == self._crs:
            return self
        self._open()
        with self._lock:
            other = self._in_other_systems.get(key)
            if other is None:
                other = Reader(self._path, self._threads, *key)
                self._in_other_systems[key] = other
        return other

    def __len__(self):
        return self._open().point_count

    def __repr__(self):
        state = "closed" if self._reader is None else f"{len(self)} points of format {self.point_format}"
        return f"<tavrine.Reader {self._path!r}, {state}>"

    @property
    def header(self):
        """The file's header: a tavrine.Header (also a mapping under the names
        of `tavrine --info --json`)."""
        self._open()
        return self._header

    @property
    def point_format(self):
        """The point data format, 0 to 10."""
        return self._header.point_format

    @property
    def fields(self):
        """The names of the fields the points offer (tuple of str): those of a
        whole read first, then `classification_flags` (synthetic, key-point,
        withheld and overlap in bits 0 to 3) and the values as the command
        line prints them (`printed_classification`: the class byte with the
        flags in bits 5 to 7, `printed_return_number`,
        `printed_number_of_returns`: 3 bits), which only come when named."""
        return self._fields.names

    @property
    def extra_attributes(self):
        """The attributes of the points' extra bytes (tuple of tavrine.ExtraAttribute)."""
        return self._fields.attributes

    @property
    def path(self):
        """The path as it was given to open (str or bytes)."""
        return self._path

    @property
    def threads(self):
        """The threads each read decodes on: those asked for, or for None the
        CPUs this process may run on (its affinity mask, bounded by a CPU
        quota)."""
        return self._open().threads

    def read(self, start=0, count=None, fields=None, selection=None, to_crs=None, from_crs=None):
        """Reads points [start, start + count) into a structured array.

        Args:
            start: the first point (0 to len(reader)).
            count: how many points; None for every point from `start` on.
            fields: the names of the fields to read (see `fields`), in the
                order the array gets them; None for every field but those
                that come only when named. Only those fields are stored:
                memory is theirs alone.
            selection: a tavrine.Selection: only the points of the range it
                keeps, in file order, as the command line writes them (its
                every Nth point counted from `start`); None for every point.
            to_crs: x, y (and z, where both systems have a vertical part)
                in this coordinate system ("EPSG:4326", WKT, PROJJSON or a
                pyproj.CRS), easting or longitude first, as the command
                line's --to-crs computes them; x needs y, and heights not
                read count as 0. X, Y and Z stay the stored integers.
            from_crs: the system the points are in, for a file that states
                none; it overrides the file's own with a warning.

        Returns:
            A numpy record array (a structured array whose fields are also
            attributes: `points.x` as `points["x"]`), one per point: `X` `Y` `Z` the
            raw integers, `x` `y` `z` the coordinates scaled and offset (as
            the command line prints them), `classification`,
            `return_number` and `number_of_returns` as the point stores them
            (classes up to 255 and up to 15 returns in formats 6-10), the
            flags, angles, times and colours of the format, `extra_bytes`
            and each extra attribute under its field name (with its scaled
            float64 value beside it where the file gives a scale or offset).

        Raises:
            IndexError: the range passes the header's count.
            ValueError: a field the points lack, or the reader is closed.
            IncompleteFileError: the points end before the range does; its
                `points` holds those read.
            Error: a pipe asked for points before those it stands at.
            KeyboardInterrupt: Ctrl-C while the points decode.
        """
        if to_crs is not None or from_crs is not None:
            other = self._in_system(to_crs, from_crs)
            if other is not self:
                return other.read(start, count, fields, selection)
        first, count = self._range(start, count)
        layout = self._fields.layout(fields)
        options = options_of(selection)
        if options:
            records, read, message, _ = self._read_selected(first, count, layout.dtype, layout.offsets, options, 0)
        else:
            records, read, message = self._read_records(first, count, layout.dtype, layout.offsets)
        done = _points(records[:read])
        apply_scales(done, layout)
        if message is not None:
            raise IncompleteFileError(message, done)
        return done if options else _points(records)

    def iter(self, block_size=1_000_000, fields=None, selection=None, to_crs=None, from_crs=None):
        """Yields the points from the first on, `block_size` at a time.

        Args:
            block_size: points per block (at least 1); the last block may
                hold fewer.
            fields: as for `read`.
            selection: a tavrine.Selection: each block holds the points it
                keeps of `block_size` points of the file (blocks that keep
                none are left out), its every Nth point counted per file, as
                the command line counts it.
            to_crs, from_crs: as for `read`.

        Yields:
            Structured arrays as `read` returns them.

        Raises:
            ValueError: a block size below 1 or a field the points lack;
                and what `read` raises.
        """
        if block_size < 1:
            raise ValueError("block_size must be at least 1")
        if to_crs is not None or from_crs is not None:
            other = self._in_system(to_crs, from_crs)
            if other is not self:
                yield from other.iter(block_size, fields, selection)
                return
        layout = self._fields.layout(fields)  # an unknown field fails before the first block
        options = options_of(selection)
        if not options:
            for first in range(0, len(self), block_size):
                yield self.read(first, min(block_size, len(self) - first), fields)
            return
        passed = 0
        for first in range(0, len(self), block_size):
            count = min(block_size, len(self) - first)
            records, read, message, passed_now = self._read_selected(first, count, layout.dtype, layout.offsets,
                                                                     options, passed)
            passed += passed_now
            done = _points(records[:read])
            apply_scales(done, layout)
            if message is not None:
                raise IncompleteFileError(message, done)
            if read > 0:
                yield done

    def xyz(self, start=0, count=None):
        """Reads the coordinates of points [start, start + count), scaled and offset.

        Args:
            start, count: as for `read`.

        Returns:
            An (N, 3) float64 array of x, y and z rows, as the command line
            prints them.

        Raises:
            What `read` raises; an IncompleteFileError's `points` holds the
            rows read.
        """
        first, count = self._range(start, count)
        layout = self._fields.layout(("x", "y", "z"))
        slots, read, message = self._read_records(first, count, np.dtype("V24"), layout.offsets)
        xyz = slots.view("<f8").reshape(-1, 3)
        if message is not None:
            raise IncompleteFileError(message, xyz[:read])
        return xyz

    def chunk_starts(self):
        """The points a read can start at without decoding points before them.

        Returns:
            A list of int: for a KVR file the first point of each chunk its
            chunk table lists, from 0; empty for uncompressed points, where
            every point is such a start. Ranges cut at these points decode
            every chunk once (tavrine.dask cuts its partitions so).
        """
        return list(self._open().chunk_starts())

    def _read_records(self, first, count, dtype, offsets):
        """Reads points [first, first + count) into records of `dtype`; answers
        (the records, how many were read, the message when the points ended early).

        The records are made for the points the file's size can hold, and
        grow, twice as many each time, while the points go on: a header may
        claim far more points than its file holds."""
        reader = self._open()
        storage = np.dtype(f"V{dtype.itemsize}")  # grown by plain copies of the bytes
        room = min(count, max(_FIRST_ROOM, self._points_backed))
        records = np.empty(room, dtype=storage)
        done = 0
        while True:
            try:
                read, message = reader.read_records(first + done, room - done, records[done:], offsets)
            except BaseException:
                self._warn_new_lines(stacklevel=5)
                raise
            self._said_by_read(message)
            done += read
            if message is not None or done == count:
                return records.view(dtype), done, message
            room = min(count, 2 * room)
            grown = np.empty(room, dtype=storage)
            grown[:done] = records[:done]
            records = grown

    def _read_selected(self, first, count, dtype, offsets, options, passed_before):
        """As _read_records for the points the selection's `options` keep of
        [first, first + count); answers (the records, how many were kept, the
        message when the points ended early, how many passed).

        The points are read in ranges that the records can hold whatever
        each keeps, so the records grow only with the points kept."""
        reader = self._open()
        storage = np.dtype(f"V{dtype.itemsize}")
        room = min(count, max(_FIRST_ROOM, self._points_backed))
        records = np.empty(room, dtype=storage)
        done = 0
        passed = 0
        at = first
        end = first + count
        while True:
            span = min(room - done, end - at)
            try:
                kept, passed_now, message = reader.read_selected(at, span, records[done:], offsets, list(options),
                                                                 passed_before + passed)
            except BaseException:
                self._warn_new_lines(stacklevel=5)
                raise
            self._said_by_read(message)
            done += kept
            passed += passed_now
            at += span
            if message is not None or at == end:
                return records.view(dtype), done, message, passed
            if done == room:
                room = min(count, 2 * room)
                grown = np.empty(room, dtype=storage)
                grown[:done] = records[:done]
                records = grown

    def _said_by_read(self, message):
        """Warns what a read said, but its message: the IncompleteFileError that follows says that."""
        if message is not None:
            with self._lock:
                self._warned.update(message.split("\n"))
        self._warn_new_lines(stacklevel=6)

    def _warn_new_lines(self, stacklevel):
        """Warns what the reader said since the last look, each line once."""
        reader = self._reader
        if reader is None:
            return
        with self._lock:
            lines = reader.messages(self._said)
            self._said += len(lines)
            fresh = [line for line in lines if line not in self._warned]
            self._warned.update(fresh)
        for line in fresh:
            warnings.warn(TavrineWarning(line), stacklevel=stacklevel)

    def _open(self):
        if self._reader is None:
            raise ValueError("the reader is closed")
        return self._reader

    def _range(self, start, count):
        total = len(self)
        start = int(start)
        if start < 0 or start > total:
            raise IndexError(f"start {start} is outside 0 .. {total}")
        count = total - start if count is None else int(count)
        if count < 0 or start + count > total:
            raise IndexError(f"{count} points from {start} go past the last of {total}")
        return start, count


def _points(records):
    """The records as the module hands them out: each field also an
    attribute (points.x as well as points["x"]), a view of the same memory."""
    return records.view(np.recarray)


def _crs_text(crs):
    """A coordinate system as the library takes it: text, or a pyproj.CRS as its WKT."""
    if crs is None or isinstance(crs, str):
        return crs
    if hasattr(crs, "to_wkt"):
        return crs.to_wkt()
    return str(crs)


def _system_path(path):
    """The bytes the system takes for a path (str, bytes or os.PathLike), as
    os.fsencode gives them: any name os.listdir answers comes back whole. A
    NUL byte, where the system would end the name, is refused as open()
    refuses it."""
    encoded = os.fsencode(path)
    if b"\0" in encoded:
        raise ValueError("embedded null byte")
    return encoded


# Records made room for at first when the file's size tells nothing (a
# pipe) or less: a header's count is only a claim.
_FIRST_ROOM = 1 << 16


def _points_backed(path, header, compressed):
    """The most points the file's size can hold, as far as it tells: the
    records that fit in it; for coded points, a byte each. 0 for a stream."""
    try:
        status = os.stat(path)
    except OSError:
        return 0
    if not stat.S_ISREG(status.st_mode):
        return 0
    return status.st_size // (1 if compressed else max(header["point_data_record_length"], 1))


def open(path, threads=None, to_crs=None, from_crs=None):  # noqa: A001 - the module's entry point, as Python's own open
    """Opens a LAS or KVR file for reading.

    Args:
        path: a str, bytes or os.PathLike, as for Python's own open (names
            that are no UTF-8 open under their bytes).
        threads: threads decoding each read, up to 4096 (ValueError beyond);
            None for the CPUs this process may run on (its affinity mask,
            bounded by a CPU quota).
        to_crs, from_crs: every read's x, y and z in another coordinate
            system, as for Reader.read.

    Returns:
        A tavrine.Reader. What the reader says about the file (a point size
        too small for its format, a scale factor of zero ...) is warned as a
        tavrine.TavrineWarning, each line once.

    Raises:
        OSError: the file cannot be opened (FileNotFoundError,
            IsADirectoryError ...).
        Error: it is no LAS or KVR file this module reads, or its points
            cannot be given in `to_crs` (no system stated, none that can
            be read, no transform between the two).
        ValueError: a NUL byte in the path.
    """
    return Reader(path, threads, to_crs, from_crs)


def read(path, threads=None, **kwargs):
    """Reads a file's points in one call: `tavrine.open(path, threads).read(**kwargs)`.

    Args:
        path, threads: as for `open`.
        kwargs: as for `Reader.read` (start, count, fields, selection, to_crs,
            from_crs).

    Returns:
        The points as `Reader.read` returns them; the file is closed again.

    Raises:
        What `open` and `Reader.read` raise.
    """
    with open(path, threads) as reader:
        return reader.read(**kwargs)
