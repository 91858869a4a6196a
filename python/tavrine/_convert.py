"""The conversion to text as the command line does it, and the values its
options take, from the library's one vocabulary."""

import collections
import dataclasses
import os

from ._reader import _crs_text as _crs_text_of
from ._reader import _system_path
from ._selection import options_of
from ._tavrine import convert as _convert
from ._tavrine import option_value_refusal as _option_value_refusal
from ._tavrine import option_values as _option_values

OptionValue = collections.namedtuple("OptionValue", "name label description help")
OptionValue.__module__ = "tavrine"
OptionValue.__doc__ = """One value a conversion option takes.

Fields:
    name: as convert() and the command line take it ("0.1mm").
    label: as a dialog shows it ("0.1 mm").
    description: a few words for a help text.
    help: what the dialog says when it is chosen (lines ending in CR LF; may be empty).
"""

_OPTIONS = ("precision", "force", "separator", "line_end", "parse", "parse_symbol")


def option_values(option):
    """The values a conversion option takes, as the library lists them.

    Args:
        option: "precision", "force", "separator", "line_end", "parse" (the parse
            strings picked by name; any string of parse symbols goes as
            well) or "parse_symbol" (the letters of a parse string).

    Returns:
        A tuple of tavrine.OptionValue, in the library's order (the default
        last where there is one).

    Raises:
        ValueError: no option of that name.
    """
    if option not in _OPTIONS:
        raise ValueError(f"no option named {option!r}; the options are {', '.join(_OPTIONS)}")
    return tuple(OptionValue(*value) for value in _option_values(option))


def _names(option):
    return ", ".join(f'"{v.name}"' for v in option_values(option))


@dataclasses.dataclass(frozen=True)
class ConvertResult:
    """What became of one input file of `convert`.

    Attributes:
        input: the input file (str; names that are no UTF-8 as os.listdir gives them).
        output: the file written, or None when nothing was.
        ok: every point is in the output (an output with ok False holds the points read).
        messages: the command line's status lines for the file, each ending in a newline.
    """

    input: str
    output: str | None
    ok: bool
    messages: str


ConvertResult.__module__ = "tavrine"


def _checked(option, value):
    """`value` as text; ValueError in the command line's words when the option refuses it."""
    if value is None:
        return None
    value = str(value)
    refusal = _option_value_refusal(option, value)
    if refusal is not None:
        raise ValueError(f"--{option}: {refusal}")
    return value


def _crs_text(option, crs):
    """A coordinate system as the library takes it (see _reader._crs_text), checked as `option`."""
    return _checked(option, _crs_text_of(crs))


def convert(paths, parse="original", precision=None, force=None, output_dir=None, overwrite=False,
            separator=None, threads=None, recursive=False, line_end=None, stored_values=False, output=None,
            selection=None, to_crs=None, from_crs=None):
    """Converts LAS and KVR files to text as the command line does, into the same bytes."""
    if isinstance(paths, (str, bytes, os.PathLike)):
        paths = [paths]
    results = _convert(
        [_system_path(p) for p in paths],
        parse=str(parse),
        precision="original" if precision is None else _checked("precision", precision),
        force=_checked("force", force),
        output_dir=None if output_dir is None else _system_path(output_dir),
        overwrite=bool(overwrite),
        separator=_checked("separator", separator),
        threads=0 if threads is None else int(threads),
        recursive=bool(recursive),
        line_end=_checked("line-end", line_end),
        stored_values=bool(stored_values),
        output=None if output is None else _system_path(output),
        selection=list(options_of(selection)),
        to_crs=_crs_text("to-crs", to_crs),
        from_crs=_crs_text("from-crs", from_crs),
    )
    return [ConvertResult(os.fsdecode(i), None if o is None else os.fsdecode(o), ok, m) for i, o, ok, m in results]


convert.__doc__ = f"""Converts LAS and KVR files to text as the command line does, into the same bytes.

    Args:
        paths: one path or a list of them (str, bytes or os.PathLike; names
            that are no UTF-8 as os.listdir gives them); a folder stands
            for its .las and .kvr files.
        parse: the columns, one parse symbol each, or one of {_names("parse")}
            (the default: the file's own).
        precision: one of {_names("precision")}; None for "original".
        force: {_names("force")}, or None for the form the file records.
        output_dir: the folder to write into (made when missing); None:
            beside each input.
        overwrite: replace outputs that exist.
        separator: one of {_names("separator")}, or one printable
            character a number cannot hold (not a digit, "+", "-", ".",
            "e", "E") other than '"'; None for a space (CSV: a comma).
        line_end: one of {_names("line_end")}, for every line; None for "crlf".
        stored_values: formats 6-10: the columns c, r and n print the
            classes and returns the points store (as CSV always does).
        output: the file to write the output of the one input to, in the
            form it would have (not with output_dir); it must not exist
            unless `overwrite`.
        threads: threads converting each file; None for the CPUs this process
            may run on (its affinity mask, bounded by a CPU quota).
        recursive: a folder also stands for the files of its sub-folders.
        selection: a tavrine.Selection: only the points it keeps are
            written (see the command line's --class, --area, ...); None for
            every point.
        to_crs: write x and y (and z where both systems have a vertical
            part) in this coordinate system: "EPSG:4326", WKT, PROJJSON or
            a pyproj.CRS; easting or longitude first, degrees with 5 more
            decimals than metres.
        from_crs: the system the points are in, for files that state none
            (it overrides a file's own, with a warning); needs to_crs.

    Returns:
        A list of tavrine.ConvertResult, one per file, in order; a file that
        fails does not raise. An output keeps its input's bytes in its name.

    Raises:
        ValueError: an option value the command line refuses (in its words),
            two inputs with one output name, `output` with other than one
            input, or a path holding a NUL byte.
        OSError: `output_dir` cannot be made.
        KeyboardInterrupt: Ctrl-C, which removes the unfinished output and
            keeps those finished before.

    The values each option takes, with their meaning: tavrine.option_values().
    The interpreter is released while the files convert.
    """
