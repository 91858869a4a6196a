"""A file's header as an object: dict access under the --info --json names,
and the attributes Python users of lidar files look for first."""

import collections.abc
import dataclasses
import datetime

import numpy as np

_PROJECTION = "LASF_Projection"
_WKT_RECORD = 2112
_GEO_KEYS_RECORD = 34735


@dataclasses.dataclass(frozen=True)
class Record:
    """One variable length record of a file, as it stores it.

    Attributes:
        user_id: the record's user id (at most 16 bytes of text).
        record_id: its number.
        description: its description (at most 32 bytes of text).
        payload: its bytes, as far as the file holds them.
        extended: True for an extended record (EVLR, after the points).
    """

    user_id: str
    record_id: int
    description: str
    payload: bytes
    extended: bool = False

    def __repr__(self):
        kind = "EVLR" if self.extended else "VLR"
        return f"<{kind} {self.user_id!r} {self.record_id} {self.description!r}, {len(self.payload)} bytes>"


# What the header offers beyond the --info --json names, as attribute and
# as key alike.
_DERIVED = ("point_count", "point_format", "version", "scales", "offsets", "mins", "maxs", "creation_date")


class Header(collections.abc.Mapping):
    """The header of an open file.

    A read-only mapping under the names of `tavrine --info --json`
    (`header["point_data_format"]`, `header["x_scale_factor"]` ...) and of
    the header's other fields (`file_source_id`, `guid` as text,
    `offset_to_point_data`, `number_of_points_by_return`: 15 counts from
    LAS 1.4 on, 5 before); every key is also an attribute
    (`header.x_scale_factor`), and these attributes are also keys
    (`header["scales"]`):

        point_count: the points the header claims (the 64-bit count from
            LAS 1.4 on); a damaged file may hold fewer.
        point_format: the point data format, 0 to 10.
        version: "1.2", "1.4" ...
        scales, offsets, mins, maxs: float64 arrays of x, y and z.
        creation_date: a datetime.date from the creation day and year,
            None where the file gives none (or one no calendar has).
        compressed: True for a KVR file (arithmetic-coded points).
        vlrs, evlrs: tuples of Record.
        crs_records: the records that describe the coordinate reference
            system ("LASF_Projection": WKT, GeoTIFF keys and parameters).
        crs: the coordinate reference system the library reads from the
            file's records, as a pyproj.CRS where pyproj can be imported,
            else as its WKT text; None for a file that states none or whose
            system cannot be read. header["crs"] is what --info --json
            says of it (name, epsg, wkt, source), or None.
        crs_wkt: that system as WKT2 text (str), or None.
        wkt: the WKT record's own text, or None.
        geo_keys: the GeoTIFF key entries as (key id, TIFF tag location,
            count, value offset) tuples, or None without such a record.
    """

    def __init__(self, values, records, compressed):
        self._values = dict(values)
        self._values["compressed"] = bool(compressed)
        self.vlrs = tuple(r for r in records if not r.extended)
        self.evlrs = tuple(r for r in records if r.extended)
        self.crs_records = tuple(r for r in records if r.user_id == _PROJECTION)

    __module__ = "tavrine"

    def __getitem__(self, name):
        if name in _DERIVED:
            return getattr(self, name)
        return self._values[name]

    def __iter__(self):
        yield from self._values
        yield from _DERIVED

    def __len__(self):
        return len(self._values) + len(_DERIVED)

    def __getattr__(self, name):
        # Only for names no attribute has: the header's values.
        values = self.__dict__.get("_values", {})
        if name in values:
            return values[name]
        raise AttributeError(f"'Header' object has no attribute {name!r}")

    @property
    def creation_date(self):
        """The day the file was made (datetime.date), or None."""
        year, day = self._values["file_creation_year"], self._values["file_creation_day"]
        if year < 1 or day < 1:
            return None
        date = datetime.date(year, 1, 1) + datetime.timedelta(days=day - 1)
        return date if date.year == year else None

    @property
    def point_count(self):
        """The points the header claims (int)."""
        return self._values["number_of_point_records"]

    @property
    def point_format(self):
        """The point data format, 0 to 10 (int)."""
        return self._values["point_data_format"]

    @property
    def version(self):
        """The file's LAS version as text: "1.2"."""
        return f"{self._values['version_major']}.{self._values['version_minor']}"

    @property
    def compressed(self):
        """True for a KVR file, whose points are arithmetic-coded."""
        return self._values["compressed"]

    def _triple(self, pattern):
        values = np.array([self._values[pattern.format(axis)] for axis in "xyz"], dtype=np.float64)
        values.flags.writeable = False
        return values

    @property
    def scales(self):
        """The scale factors of x, y and z (float64 array of 3)."""
        return self._triple("{}_scale_factor")

    @property
    def offsets(self):
        """The offsets of x, y and z (float64 array of 3)."""
        return self._triple("{}_offset")

    @property
    def mins(self):
        """The header's smallest x, y and z (float64 array of 3)."""
        return self._triple("min_{}")

    @property
    def maxs(self):
        """The header's largest x, y and z (float64 array of 3)."""
        return self._triple("max_{}")

    def _crs_record(self, record_id):
        for record in self.crs_records:
            if record.record_id == record_id:
                return record
        return None

    @property
    def crs_wkt(self):
        """The file's coordinate system as WKT2 (2019) text, or None."""
        crs = self._values.get("crs")
        return crs["wkt"] if crs else None

    @property
    def crs(self):
        """The file's coordinate system: a pyproj.CRS where pyproj can be
        imported, else its WKT2 text; None where the file states none or
        its system cannot be read."""
        wkt = self.crs_wkt
        if wkt is None:
            return None
        try:
            import pyproj
        except ImportError:
            return wkt
        return pyproj.CRS.from_wkt(wkt)

    @property
    def wkt(self):
        """The WKT record's own text (str), or None."""
        record = self._crs_record(_WKT_RECORD)
        if record is None:
            return None
        return record.payload.split(b"\0", 1)[0].decode("utf-8", "replace")

    @property
    def geo_keys(self):
        """The GeoTIFF key entries (list of 4-tuples of int), or None.

        As the GeoKeyDirectory record stores them, after its own first
        entry (version, revision, minor revision, key count); no more
        entries than the record holds."""
        record = self._crs_record(_GEO_KEYS_RECORD)
        if record is None:
            return None
        shorts = np.frombuffer(record.payload[: len(record.payload) // 8 * 8], dtype="<u2").reshape(-1, 4)
        if len(shorts) == 0:
            return []
        count = int(shorts[0, 3])
        return [tuple(int(v) for v in entry) for entry in shorts[1 : 1 + count]]

    def __repr__(self):
        kind = "KVR" if self.compressed else "LAS"
        return (f"<tavrine.Header {kind} {self.version}, point format {self.point_format}, "
                f"{self.point_count} points, scales {tuple(self.scales.tolist())}, "
                f"offsets {tuple(self.offsets.tolist())}, {len(self.vlrs)} VLRs, {len(self.evlrs)} EVLRs>")


Record.__module__ = "tavrine"
