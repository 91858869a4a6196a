"""Points of LAS and KVR files as numpy arrays.

    import tavrine
    with tavrine.open("tile.kvr") as reader:
        print(reader.header["point_data_format"], len(reader))
        points = reader.read()            # a structured array, one record per point
        xyz = reader.xyz()                # (N, 3) float64, scaled and offset
        for block in reader.iter(1_000_000):
            ...
    for result in tavrine.convert(["a.las", "b.kvr"], precision="mm"):
        print(result.input, result.output, result.ok, result.messages)

Every value equals what the command line prints for the same point. The
interpreter is released while points decode or files convert, and Ctrl-C
stops such a call within a fraction of a second with KeyboardInterrupt.
"""

import dataclasses
import os
import stat

import numpy as np

from ._tavrine import Error
from ._tavrine import Reader as _Reader
from ._tavrine import convert as _convert

__all__ = ["ConvertResult", "Error", "IncompleteFileError", "Reader", "convert", "open"]


class IncompleteFileError(Error):
    """The file's points ended early (a cut or damaged file).

    `points` holds the points read before the end, as `read` would have
    returned them.
    """

    def __init__(self, message, points):
        super().__init__(message)
        self.points = points

    def __reduce__(self):
        # As pickle (and multiprocessing) rebuild it: by the arguments of
        # __init__, where the base rebuilds from the message alone.
        return type(self), (self.args[0], self.points), self.__dict__


# The library's column names and the names a structured array gives them.
_NAMES = {
    "x": "X",
    "y": "Y",
    "z": "Z",
    "x_world": "x",
    "y_world": "y",
    "z_world": "z",
    "wave_packet_descriptor_index": "wavepacket_index",
    "byte_offset_to_waveform_data": "wavepacket_offset",
    "waveform_packet_size": "wavepacket_size",
    "return_point_waveform_location": "return_point_wave_location",
}

class Reader:
    """An open LAS or KVR file. Use `tavrine.open`.

    Threads may share a reader: its reads take turns, each getting exactly the
    points it asks for, and other Python threads run while the points decode.
    """

    def __init__(self, path, threads=None):
        self._path = os.fspath(path)
        self._reader = _Reader(_system_path(path), self._path, 0 if threads is None else int(threads))
        self._fields = self._reader.fields()
        header = self._reader.header
        self._points_backed = _points_backed(self._path, header, self._reader.compressed)
        self.dtype = self._record_type()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def close(self):
        """Lets go of the file; reading afterwards raises ValueError."""
        self._reader = None

    def __len__(self):
        return self._open().point_count

    @property
    def header(self):
        """The header's values, under the names of `tavrine --info --json`."""
        return self._open().header

    @property
    def point_format(self):
        return self.header["point_data_format"]

    def read(self, start=0, count=None):
        """Points [start, start + count) (to the end for None) as a structured array.

        A pipe is read forward only: points before those of the last read raise Error.
        """
        first, count = self._range(start, count)
        # The library writes every field straight into the records, on every
        # core, with the interpreter released: no copy of the points. The
        # world coordinates too, as the command line computes them.
        offsets = {name: self.dtype.fields[_NAMES.get(name, name)][1] for name, _, _ in self._fields}
        records, read, message = self._read_records(first, count, self.dtype, offsets)
        done = records[:read]
        done["classification"] &= 0x1F  # the class alone: its flags are fields of their own
        if message is not None:
            raise IncompleteFileError(message, done)
        return records

    def iter(self, block_size=1_000_000):
        """The points from the first on, block_size at a time, as structured arrays."""
        if block_size < 1:
            raise ValueError("block_size must be at least 1")
        for first in range(0, len(self), block_size):
            yield self.read(first, min(block_size, len(self) - first))

    def xyz(self, start=0, count=None):
        """(N, 3) float64 coordinates, scaled and offset."""
        first, count = self._range(start, count)
        # The library's world columns, raw * scale + offset as the command
        # line computes them, straight into the rows, on every core.
        offsets = {f"{axis}_world": 8 * k for k, axis in enumerate("xyz")}
        slots, read, message = self._read_records(first, count, np.dtype("V24"), offsets)
        xyz = slots.view("<f8").reshape(-1, 3)
        if message is not None:
            raise IncompleteFileError(message, xyz[:read])
        return xyz

    def _read_records(self, first, count, dtype, offsets):
        """Reads points [first, first + count) into records of `dtype`; answers
        (the records, how many were read, the message when the points ended early).

        The records are made for the points the file's size can hold, and
        grow, twice as many each time, while the points go on: a header may
        claim far more points than its file holds."""
        reader = self._open()
        room = min(count, max(_FIRST_ROOM, self._points_backed))
        records = np.empty(room, dtype=dtype)
        done = 0
        while True:
            read, message = reader.read_records(first + done, room - done, records[done:], offsets)
            done += read
            if message is not None or done == count:
                return records, done, message
            room = min(count, 2 * room)
            grown = np.empty(room, dtype=dtype)
            grown[:done] = records[:done]
            records = grown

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

    def _record_type(self):
        fields = []
        world = []
        for name, kind, per_point in self._fields:
            shape = (per_point,) if name == "extra_bytes" else ()
            (world if name.endswith("_world") else fields).append((_NAMES.get(name, name), np.dtype(kind), shape))
        # The world coordinates follow the raw ones.
        names = [f[0] for f in fields]
        if "Z" in names:
            at = names.index("Z") + 1
            fields[at:at] = world
        packed = np.dtype([(name, kind, shape) if shape else (name, kind) for name, kind, shape in fields])
        if "extra_bytes" not in packed.names:
            return packed
        # The attributes of the extra bytes, under their own names: views of
        # their stored values inside each record's extra_bytes.
        layout = {"names": list(packed.names), "formats": [packed.fields[n][0] for n in packed.names],
                  "offsets": [packed.fields[n][1] for n in packed.names], "itemsize": packed.itemsize}
        start = packed.fields["extra_bytes"][1]
        available = packed.fields["extra_bytes"][0].itemsize
        for name, data_type, offset, size, _ in self._reader.extra_attributes():
            kind = _extra_attribute_type(data_type, size)
            if not name or name in layout["names"] or kind is None or offset + kind.itemsize > available:
                continue
            layout["names"].append(name)
            layout["formats"].append(kind)
            layout["offsets"].append(start + offset)
        return np.dtype(layout)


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


_EXTRA_BASE_TYPES = ["u1", "i1", "<u2", "<i2", "<u4", "<i4", "<u8", "<i8", "<f4", "<f8"]


def _extra_attribute_type(data_type, size):
    """The numpy type of an extra bytes attribute's stored value(s), None for none."""
    if data_type == 0:
        return np.dtype(("u1", (size,))) if size > 0 else None
    if not 1 <= data_type <= 30:
        return None
    base = np.dtype(_EXTRA_BASE_TYPES[(data_type - 1) % 10])
    count = (data_type - 1) // 10 + 1
    return base if count == 1 else np.dtype((base, (count,)))


def open(path, threads=None):  # noqa: A001 - the module's entry point, as Python's own open
    """Opens a LAS or KVR file for reading; threads=None decodes on every core.

    `path` is a str, bytes or os.PathLike, as for Python's own open: a NUL
    byte in it raises ValueError, and names that are no UTF-8 open.
    """
    return Reader(path, threads)


@dataclasses.dataclass(frozen=True)
class ConvertResult:
    """What became of one input file of `convert`."""

    input: str
    output: str | None  # the file written; None when nothing was
    ok: bool  # every point is in the output (an output with ok False holds the points read)
    messages: str  # the command line's status lines for the file, each ending in a newline


def convert(paths, parse="original", precision=None, force=None, output_dir=None, overwrite=False,
            separator=None, threads=None, recursive=False):
    """Converts LAS and KVR files to text as the command line does, into the same bytes.

    `paths` is one path or a list of them; a folder stands for its .las and .kvr
    files. The options take the command line's values: `precision` one of "cm",
    "mm", "0.1mm", "0.01mm", "0.001mm", "original"; `force` "pts" or "txt";
    `separator` a name such as "comma" or "tab"; `threads` None for every core.
    Answers one ConvertResult per file, in order; a file that fails does not
    raise. Raises ValueError for an option value the command line refuses,
    two inputs with one output name in `output_dir`, or a path holding a NUL
    byte, OSError when `output_dir` cannot be made. Paths may be str (names
    that are no UTF-8 as os.listdir gives them), bytes or os.PathLike; an
    output keeps its input's bytes in its name. A result's `messages` holds the
    lines the command line prints for the file. The interpreter is released
    while the files convert; Ctrl-C stops the conversion with KeyboardInterrupt,
    removing the unfinished output and keeping those finished before.
    """
    if isinstance(paths, (str, bytes, os.PathLike)):
        paths = [paths]
    results = _convert(
        [_system_path(p) for p in paths],
        parse=str(parse),
        precision="original" if precision is None else str(precision),
        force=force,
        output_dir=None if output_dir is None else _system_path(output_dir),
        overwrite=bool(overwrite),
        separator=separator,
        threads=0 if threads is None else int(threads),
        recursive=bool(recursive),
    )
    return [ConvertResult(os.fsdecode(i), None if o is None else os.fsdecode(o), ok, m) for i, o, ok, m in results]
