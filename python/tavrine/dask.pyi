# Type stubs of tavrine.dask: many tiles as one dask dataframe or array.
import dataclasses
import os
from collections.abc import Sequence
from typing import Any

from . import Selection

_Paths = str | bytes | os.PathLike[str] | Sequence[str | bytes | os.PathLike[str]]

@dataclasses.dataclass(frozen=True)
class Part:
    path: str
    start: int
    count: int

def partitions(
    paths_or_glob: _Paths, chunk_points: int = ..., recursive: bool = ..., selection: Selection | None = ...
) -> list[Part]: ...
def read(
    paths_or_glob: _Paths,
    fields: Sequence[str] | None = ...,
    chunk_points: int = ...,
    threads: int | None = ...,
    path_column: str | None = ...,
    recursive: bool = ...,
    selection: Selection | None = ...,
    to_crs: Any = ...,
) -> Any: ...  # a dask.dataframe.DataFrame
def read_array(
    paths_or_glob: _Paths,
    chunk_points: int = ...,
    threads: int | None = ...,
    recursive: bool = ...,
    selection: Selection | None = ...,
    to_crs: Any = ...,
) -> Any: ...  # a dask.array.Array of shape (N, 3)
