# Type stubs of the module tavrine: the points of LAS and KVR files as numpy
# arrays, and their conversion to text.
import dataclasses
import datetime
import os
from collections.abc import Iterator, Mapping, Sequence
from typing import Any, NamedTuple

import numpy as np
import numpy.typing as npt

_Path = str | bytes | os.PathLike[str] | os.PathLike[bytes]
# A coordinate system: "EPSG:4326", WKT, PROJJSON, or a pyproj.CRS.
_Crs = Any

__version__: str

class Error(RuntimeError): ...

class IncompleteFileError(Error):
    points: np.ndarray
    def __init__(self, message: str, points: np.ndarray) -> None: ...

class TavrineWarning(UserWarning): ...

@dataclasses.dataclass(frozen=True)
class Record:
    user_id: str
    record_id: int
    description: str
    payload: bytes
    extended: bool = ...

@dataclasses.dataclass(frozen=True)
class ExtraAttribute:
    index: int
    field: str
    name: str
    description: str
    data_type: int
    offset: int
    size: int
    values: int
    scaled: bool
    scales: tuple[float, ...]
    offsets: tuple[float, ...]
    scaled_field: str | None

class Header(Mapping[str, Any]):
    vlrs: tuple[Record, ...]
    evlrs: tuple[Record, ...]
    crs_records: tuple[Record, ...]
    def __getitem__(self, name: str) -> Any: ...
    def __iter__(self) -> Iterator[str]: ...
    def __len__(self) -> int: ...
    def __getattr__(self, name: str) -> Any: ...
    @property
    def creation_date(self) -> datetime.date | None: ...
    @property
    def point_count(self) -> int: ...
    @property
    def point_format(self) -> int: ...
    @property
    def version(self) -> str: ...
    @property
    def compressed(self) -> bool: ...
    @property
    def scales(self) -> npt.NDArray[np.float64]: ...
    @property
    def offsets(self) -> npt.NDArray[np.float64]: ...
    @property
    def mins(self) -> npt.NDArray[np.float64]: ...
    @property
    def maxs(self) -> npt.NDArray[np.float64]: ...
    @property
    def wkt(self) -> str | None: ...
    @property
    def geo_keys(self) -> list[tuple[int, int, int, int]] | None: ...

class Reader:
    dtype: np.dtype
    def __init__(self, path: _Path, threads: int | None = ...) -> None: ...
    def __enter__(self) -> Reader: ...
    def __exit__(self, *exc: object) -> bool: ...
    def close(self) -> None: ...
    def __len__(self) -> int: ...
    @property
    def header(self) -> Header: ...
    @property
    def point_format(self) -> int: ...
    @property
    def fields(self) -> tuple[str, ...]: ...
    @property
    def extra_attributes(self) -> tuple[ExtraAttribute, ...]: ...
    @property
    def path(self) -> str | bytes: ...
    @property
    def threads(self) -> int: ...
    def read(
        self,
        start: int = ...,
        count: int | None = ...,
        fields: Sequence[str] | None = ...,
        selection: Selection | None = ...,
        to_crs: _Crs | None = ...,
        from_crs: _Crs | None = ...,
    ) -> np.recarray: ...
    def iter(
        self,
        block_size: int = ...,
        fields: Sequence[str] | None = ...,
        selection: Selection | None = ...,
        to_crs: _Crs | None = ...,
        from_crs: _Crs | None = ...,
    ) -> Iterator[np.recarray]: ...
    def xyz(self, start: int = ..., count: int | None = ...) -> npt.NDArray[np.float64]: ...
    def chunk_starts(self) -> list[int]: ...

def open(  # noqa: A001
    path: _Path, threads: int | None = ..., to_crs: _Crs | None = ..., from_crs: _Crs | None = ...
) -> Reader: ...
def read(
    path: _Path,
    threads: int | None = ...,
    *,
    start: int = ...,
    count: int | None = ...,
    fields: Sequence[str] | None = ...,
    selection: Selection | None = ...,
    to_crs: _Crs | None = ...,
    from_crs: _Crs | None = ...,
) -> np.recarray: ...

_Numbers = int | str | Sequence[int | range]
_Area = str | tuple[str, float, float, float] | tuple[str, float, float, float, float]

class Selection:
    def __init__(
        self,
        classes: _Numbers | None = ...,
        drop_classes: _Numbers | None = ...,
        returns: _Numbers | None = ...,
        drop_flags: str | Sequence[str] | None = ...,
        areas: _Area | Sequence[_Area] | None = ...,
        z_range: tuple[float, float] | None = ...,
        time_range: tuple[float, float] | None = ...,
        every: int | None = ...,
    ) -> None: ...
    @property
    def options(self) -> tuple[tuple[str, str], ...]: ...
    classes: _Numbers | None
    drop_classes: _Numbers | None
    returns: _Numbers | None
    drop_flags: str | Sequence[str] | None
    areas: tuple[_Area, ...] | None
    z_range: tuple[float, float] | None
    time_range: tuple[float, float] | None
    every: int | None
    def __bool__(self) -> bool: ...

class OptionValue(NamedTuple):
    name: str
    label: str
    description: str
    help: str

def option_values(option: str) -> tuple[OptionValue, ...]: ...

@dataclasses.dataclass(frozen=True)
class ConvertResult:
    input: str
    output: str | None
    ok: bool
    messages: str

def convert(
    paths: _Path | Sequence[_Path],
    parse: str = ...,
    precision: str | None = ...,
    force: str | None = ...,
    output_dir: _Path | None = ...,
    overwrite: bool = ...,
    separator: str | None = ...,
    threads: int | None = ...,
    recursive: bool = ...,
    line_end: str | None = ...,
    stored_values: bool = ...,
    output: _Path | None = ...,
    selection: Selection | None = ...,
    to_crs: _Crs | None = ...,
    from_crs: _Crs | None = ...,
) -> list[ConvertResult]: ...
