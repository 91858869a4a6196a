"""Points of LAS and KVR files as numpy arrays, and their conversion to text.

    import tavrine
    with tavrine.open("tile.kvr") as reader:
        print(reader.header.point_format, len(reader), reader.header.scales)
        points = reader.read()                      # a structured array, one record per point
        xyz = reader.read(fields=["x", "y", "z"])   # only those fields, only their memory
        for block in reader.iter(1_000_000, fields=["z", "classification"]):
            ...
    points = tavrine.read("tile.las", fields=["x", "y", "classification"])  # open, read, close
    ground = points[points.classification == 2]     # fields are attributes too
    for result in tavrine.convert(["a.las", "b.kvr"], precision="mm"):
        print(result.input, result.output, result.ok, result.messages)

Values are those the file stores: classes up to 255 and up to 15 returns
in point formats 6 to 10, where the command line's text folds them (the
printed values come as fields of their own when asked for); coordinates
scaled and offset as the command line prints them. What the reader says
about a file arrives as a tavrine.TavrineWarning. The interpreter is
released while points decode or files convert, and Ctrl-C stops such a call
within a fraction of a second with KeyboardInterrupt. tavrine.dask reads
many tiles as one dask dataframe or array.
"""

from . import _tavrine
from ._convert import ConvertResult, OptionValue, convert, option_values
from ._errors import Error, IncompleteFileError, TavrineWarning
from ._fields import ExtraAttribute
from ._header import Header, Record
from ._reader import Reader, open, read
from ._selection import Selection

__version__ = _tavrine.version()
"""The library's version ("1.0"), which the module is part of."""

__all__ = ["ConvertResult", "Error", "ExtraAttribute", "Header", "IncompleteFileError", "OptionValue", "Reader",
           "Record", "Selection", "TavrineWarning", "__version__", "convert", "open", "option_values", "read"]
