"""The fields a file's points offer in Python, and the record layout of a read
of some of them: which library column goes where, and which attribute
values are scaled afterwards."""

import dataclasses

import numpy as np

# The order of a whole read's fields: raw, then world coordinates, the
# returns, the class and its flags, and so on as the formats lay them out.
# What a point holds twice (the printed values, the flags as one number)
# comes only when asked for.
_ORDER = [
    "X", "Y", "Z", "x", "y", "z", "intensity", "return_number", "number_of_returns", "scan_direction_flag",
    "edge_of_flight_line", "classification", "synthetic", "key_point", "withheld", "overlap", "scanner_channel",
    "scan_angle_rank", "scan_angle", "user_data", "point_source_id", "gps_time", "red", "green", "blue", "nir",
    "wavepacket_index", "wavepacket_offset", "wavepacket_size", "return_point_wave_location", "x_t", "y_t", "z_t",
    "extra_bytes",
]
ON_REQUEST = ("classification_flags", "printed_classification", "printed_return_number",
              "printed_number_of_returns")

_EXTRA_BASE_TYPES = ["u1", "i1", "<u2", "<i2", "<u4", "<i4", "<u8", "<i8", "<f4", "<f8"]


def _attribute_type(data_type, size):
    """The numpy type of an extra bytes attribute's stored value(s), None for none."""
    if data_type == 0:
        return np.dtype(("u1", (size,))) if size > 0 else None
    if not 1 <= data_type <= 30:
        return None
    base = np.dtype(_EXTRA_BASE_TYPES[(data_type - 1) % 10])
    count = (data_type - 1) // 10 + 1
    return base if count == 1 else np.dtype((base, (count,)))


@dataclasses.dataclass(frozen=True)
class ExtraAttribute:
    """One attribute of the points' extra bytes, as the file describes it.

    Attributes:
        index: its place in the record, from 0 (the command line's parse
            symbols '0' to '9' print the first ten).
        field: its field name in the arrays: the record's name, or
            `extra_K` for the K-th (from 0) without one; a name taken by a
            point field or an earlier attribute gets `_2`, `_3` ... appended.
        name: the name the record gives (may be empty or repeated).
        description: the record's description.
        data_type: the record's type code (1 uint8 ... 10 double, 11-20 pairs,
            21-30 triples of those; 0: `size` bytes of no type).
        offset: its first byte among a point's extra bytes.
        size: its bytes.
        values: values per point (1, 2 or 3).
        scaled: the record gives a scale or an offset; the field
            `scaled_field` then holds offsets[k] + scales[k] * stored[k].
        scales, offsets: of each value, as the record stores them (1 and 0
            when it gives none).
        scaled_field: the float64 field of the scaled value(s), or None.
    """

    index: int
    field: str
    name: str
    description: str
    data_type: int
    offset: int
    size: int
    values: int
    scaled: bool
    scales: tuple
    offsets: tuple
    scaled_field: str | None


ExtraAttribute.__module__ = "tavrine"


class _Attribute:
    """An attribute the arrays can show: its description and numpy type."""

    def __init__(self, description, kind):
        self.description = description
        self.kind = kind


def _unique(name, taken):
    if name not in taken:
        return name
    k = 2
    while f"{name}_{k}" in taken:
        k += 1
    return f"{name}_{k}"


@dataclasses.dataclass
class Layout:
    """Where a read of some fields puts each value.

    dtype: the arrays' record type (fields in the order asked for; stored
        attributes are views into the points' extra bytes, which the record
        holds whenever an attribute is asked for).
    offsets: library column name -> byte offset in a record, for the binding.
    scaled: (scaled field, stored field, scales, offsets) to compute once read.
    """

    dtype: np.dtype
    offsets: dict
    scaled: list


class FieldSet:
    """The fields one file's points offer, and the layouts of reads of them."""

    def __init__(self, library_fields, extra_attributes):
        # Library fields: name -> (name, numpy type, shape)
        self._columns = {}
        for name, kind, per_point in library_fields:
            shape = (per_point,) if name == "extra_bytes" else ()
            self._columns[name] = (name, np.dtype(kind), shape)
        extra = self._columns.get("extra_bytes")
        self.extra_bytes = extra[2][0] if extra else 0  # per point
        taken = set(self._columns) | set(ON_REQUEST) | set(_ORDER)
        attributes = []
        self._attributes = {}  # field -> (ExtraAttribute, numpy type)
        self._scaled = {}      # scaled field -> ExtraAttribute
        for k, a in enumerate(extra_attributes):
            kind = _attribute_type(a["data_type"], a["size"])
            # An attribute the points' extra bytes cannot hold shows nothing.
            if kind is None or a["offset"] + kind.itemsize > self.extra_bytes:
                continue
            field = _unique(a["name"] or f"extra_{k}", taken)
            taken.add(field)
            scaled_field = None
            if a["scaled"] and a["data_type"] != 0:
                scaled_field = _unique(f"{field}_scaled", taken)
                taken.add(scaled_field)
            values = a["values"]
            attribute = ExtraAttribute(
                index=k, field=field, name=a["name"], description=a["description"], data_type=a["data_type"],
                offset=a["offset"], size=a["size"], values=values, scaled=a["scaled"],
                scales=tuple(a["scales"][:values]), offsets=tuple(a["offsets"][:values]), scaled_field=scaled_field)
            attributes.append(attribute)
            self._attributes[field] = (attribute, kind)
            if scaled_field:
                self._scaled[scaled_field] = attribute
        self.attributes = tuple(attributes)
        point_fields = [n for n in _ORDER if n in self._columns]
        point_fields += [n for n in self._columns if n not in point_fields and n not in ON_REQUEST]
        self.default = tuple(point_fields + [a.field for a in attributes] + list(self._scaled))
        self.names = self.default + tuple(n for n in ON_REQUEST if n in self._columns)
        self._layouts = {}

    def layout(self, fields):
        """The layout of a read of `fields` (None: the default ones)."""
        key = self.default if fields is None else self.checked(fields)
        layout = self._layouts.get(key)
        if layout is None:
            layout = self._layouts[key] = self._make_layout(key)
        return layout

    def checked(self, fields):
        """`fields` as a tuple of names; ValueError for one the file's points lack or one named twice."""
        if isinstance(fields, str):
            raise TypeError("fields must be a list of field names, not one string")
        names = tuple(fields)
        for name in names:
            if name not in self.names:
                raise ValueError(f"the points hold no field {name!r}; they hold {', '.join(self.names)}")
        if len(set(names)) != len(names):
            raise ValueError(f"a field is named twice in {list(names)}")
        return names

    def _make_layout(self, names):
        offsets = {}
        scaled = []
        at = 0
        places = {}
        kinds = {}
        # Values the library writes, one after the other in the order asked.
        for name in names:
            if name in self._columns:
                library, kind, shape = self._columns[name]
                kind = np.dtype((kind, shape)) if shape else kind
                offsets[library] = places[name] = at
                kinds[name] = kind
                at += kind.itemsize
            elif name in self._scaled:
                attribute = self._scaled[name]
                kind = np.dtype(np.float64) if attribute.values == 1 else np.dtype((np.float64, (attribute.values,)))
                places[name] = at
                kinds[name] = kind
                at += kind.itemsize
        # Attributes are views into the extra bytes, which the record then
        # holds, asked for or not.
        wants_attributes = any(n in self._attributes or n in self._scaled for n in names)
        if wants_attributes and "extra_bytes" not in offsets:
            offsets["extra_bytes"] = at
            at += self.extra_bytes
        start = offsets.get("extra_bytes")
        for name in names:
            if name in self._attributes:
                attribute, kind = self._attributes[name]
                places[name] = start + attribute.offset
                kinds[name] = kind
        for name in names:
            if name in self._scaled:
                attribute = self._scaled[name]
                stored_kind = self._attributes[attribute.field][1]
                scaled.append((name, start + attribute.offset, stored_kind, np.array(attribute.scales),
                               np.array(attribute.offsets)))
        dtype = np.dtype({"names": list(names), "formats": [kinds[n] for n in names],
                          "offsets": [places[n] for n in names], "itemsize": max(at, 1)})
        return Layout(dtype=dtype, offsets=offsets, scaled=scaled)


def apply_scales(records, layout):
    """Fills the scaled attribute fields of `records` from their stored values."""
    if not layout.scaled or len(records) == 0:
        return
    raw = records.view(np.uint8).reshape(len(records), layout.dtype.itemsize)
    for name, at, stored_kind, scales, offsets in layout.scaled:
        stored = raw[:, at:at + stored_kind.itemsize].copy().view(stored_kind.base).reshape(len(records), -1)
        values = offsets + scales * stored.astype(np.float64)
        records[name] = values[:, 0] if values.shape[1] == 1 else values
