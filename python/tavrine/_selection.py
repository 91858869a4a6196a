"""Which points of a file a read or a conversion keeps, in the command line's words."""

import numbers

from ._tavrine import option_value_refusal as _option_value_refusal

_AREA_SIZES = {"rect": 4, "tile": 3, "circle": 3}


def _number_text(value):
    """A number as the command line takes it: the shortest text that reads back the same."""
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{value!r} is not a number")
    if isinstance(value, numbers.Integral):
        return str(int(value))
    return repr(float(value))


def _list_text(values):
    """Numbers and ranges: "2,6" from [2, 6], "1,3-5" from [1, range(3, 6)] or a text as given."""
    if isinstance(values, str):
        return values
    if isinstance(values, numbers.Integral) and not isinstance(values, bool):
        return str(int(values))
    parts = []
    for value in values:
        if isinstance(value, range) and value.step == 1 and len(value) > 0:
            parts.append(f"{value.start}-{value.stop - 1}")
        elif isinstance(value, numbers.Integral) and not isinstance(value, bool):
            parts.append(str(int(value)))
        else:
            raise TypeError(f"{value!r} is not a whole number or a range")
    return ",".join(parts)


def _pair_text(values):
    low, high = values
    return f"{_number_text(low)},{_number_text(high)}"


def _area_text(area):
    if isinstance(area, str):
        return area
    kind, *numbers_given = area
    if len(numbers_given) == 1 and not isinstance(numbers_given[0], numbers.Real):
        numbers_given = list(numbers_given[0])
    return f"{kind}:" + ",".join(_number_text(n) for n in numbers_given)


class Selection:
    """The points of each file that a read or a conversion keeps.

    Every test given must pass; of the points that pass, the first and every
    `every`th after it are kept, counted per file. The values are those of
    the command line's options (--class, --drop-class, --return,
    --drop-flag, --area, --z-range, --time-range, --every), and a value it
    refuses raises ValueError in its words.

    Args:
        classes: the classes kept, as the point stores them: an int, a list
            of ints and ranges (range(3, 6) for 3 to 5), or the option's text
            ("1,3-5,9").
        drop_classes: the classes dropped, likewise.
        returns: "first", "last", "single", or return numbers as for classes.
        drop_flags: names among "withheld", "synthetic", "key-point",
            "overlap" (a list or a comma-separated text).
        areas: a list of ("rect", xmin, ymin, xmax, ymax), ("tile", xmin,
            ymin, size) or ("circle", x, y, r); a point in any is kept.
        z_range, time_range: (min, max), both ends kept.
        every: keep every Nth of the points that pass (at least 1).

    Selections compare equal when made of the same values, pickle, and
    show them in their repr.
    """

    __module__ = "tavrine"
    __slots__ = ("_values", "_options")

    _NAMES = ("classes", "drop_classes", "returns", "drop_flags", "areas", "z_range", "time_range", "every")

    def __init__(self, classes=None, drop_classes=None, returns=None, drop_flags=None, areas=None, z_range=None,
                 time_range=None, every=None):
        given = {"classes": classes, "drop_classes": drop_classes, "returns": returns, "drop_flags": drop_flags,
                 "areas": areas, "z_range": z_range, "time_range": time_range, "every": every}
        options = []
        if classes is not None:
            options.append(("class", _list_text(classes)))
        if drop_classes is not None:
            options.append(("drop-class", _list_text(drop_classes)))
        if returns is not None:
            options.append(("return", _list_text(returns)))
        if drop_flags is not None:
            options.append(("drop-flag", drop_flags if isinstance(drop_flags, str) else ",".join(drop_flags)))
        if areas is not None:
            # One area alone, not in a list.
            if isinstance(areas, str) or (isinstance(areas, tuple) and areas and areas[0] in _AREA_SIZES):
                areas = [areas]
            areas = tuple(area if isinstance(area, str) else tuple(area) for area in areas)
            given["areas"] = areas
            for area in areas:
                options.append(("area", _area_text(area)))
        if z_range is not None:
            options.append(("z-range", _pair_text(z_range)))
        if time_range is not None:
            options.append(("time-range", _pair_text(time_range)))
        if every is not None:
            if isinstance(every, bool) or not isinstance(every, numbers.Integral):
                raise TypeError(f"every must be a whole number, not {every!r}")
            options.append(("every", str(int(every))))
        for option, text in options:
            refusal = _option_value_refusal(option, text)
            if refusal is not None:
                raise ValueError(f"--{option}: {refusal}")
        self._values = {name: given[name] for name in self._NAMES}
        self._options = tuple(options)

    @property
    def options(self):
        """The command line's options for it: a tuple of (option, text), "class" for --class."""
        return self._options

    def __bool__(self):
        return bool(self._options)

    def __eq__(self, other):
        if not isinstance(other, Selection):
            return NotImplemented
        return self._options == other._options

    def __hash__(self):
        return hash(self._options)

    def __repr__(self):
        shown = ", ".join(f"{name}={value!r}" for name, value in self._values.items() if value is not None)
        return f"tavrine.Selection({shown})"

    def __reduce__(self):
        return (_rebuilt, (tuple((name, value) for name, value in self._values.items() if value is not None),))

    def __getattr__(self, name):
        if name in Selection._NAMES:
            return self._values[name]
        raise AttributeError(name)


def _rebuilt(values):
    return Selection(**dict(values))


def options_of(selection):
    """The (option, text) pairs of a Selection or None; TypeError for anything else."""
    if selection is None:
        return ()
    if not isinstance(selection, Selection):
        raise TypeError(f"selection must be a tavrine.Selection, not {type(selection).__name__}")
    return selection.options


def area_boxes(selection):
    """The rectangles (xmin, ymin, xmax, ymax) around the selection's areas;
    None when it has none (every place passes)."""
    if selection is None or selection.areas is None:
        return None
    boxes = []
    for _, text in (option for option in selection.options if option[0] == "area"):
        kind, numbers_text = text.split(":", 1)
        n = [float(v) for v in numbers_text.split(",")]
        if kind == "rect":
            boxes.append((n[0], n[1], n[2], n[3]))
        elif kind == "tile":
            boxes.append((n[0], n[1], n[0] + n[2], n[1] + n[2]))
        else:
            boxes.append((n[0] - n[2], n[1] - n[2], n[0] + n[2], n[1] + n[2]))
    return boxes


def every_of(selection):
    return 1 if selection is None or selection.every is None else int(selection.every)
