"""tavrine.dask on a real dask.distributed cluster of two worker processes:
the per-tile statistics equal those of reading each tile whole, and the
partitions never decode a KVR chunk twice."""
import glob
import os
import pickle

import numpy as np
import pytest

import tavrine

dd = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")
import tavrine.dask  # noqa: E402  (after the skips: dask is optional)


@pytest.fixture(scope="module")
def client():
    # Worker processes are spawned and import what they run: tavrine.dask's
    # own functions, never this module's.
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                                  silence_logs=40) as cluster, distributed.Client(cluster) as client:
        yield client


def tile_paths(tiles):
    return sorted(glob.glob(str(tiles / "*" / "*")))


def test_partitions_cover_each_tile_once_and_start_kvr_ranges_at_chunks(tiles):
    parts = tavrine.dask.partitions(tile_paths(tiles), chunk_points=300)
    for path in tile_paths(tiles):
        mine = [p for p in parts if p.path == path]
        with tavrine.open(path) as reader:
            starts, total = reader.chunk_starts(), len(reader)
        assert [p.start for p in mine] == [0] + [p.start + p.count for p in mine[:-1]]
        assert sum(p.count for p in mine) == total
        if path.lower().endswith(".kvr"):
            assert starts and all(p.start in starts for p in mine)  # chunks of 400: one each
            assert [p.count for p in mine[:-1]] == [400] * (len(mine) - 1)
        else:
            assert [p.count for p in mine[:-1]] == [300] * (len(mine) - 1)


def test_the_statistics_through_the_cluster_equal_those_of_each_tile_read_whole(client, tiles):
    points = tavrine.dask.read(str(tiles / "*" / "*"), fields=["x", "y", "z", "classification"], chunk_points=300,
                               path_column="tile")
    assert points.npartitions > len(tile_paths(tiles))
    z = points.groupby("tile", observed=True).z.agg(["count", "min", "max", "mean"]).compute()
    classes = points.groupby(["tile", "classification"], observed=True).size().compute()
    for path in tile_paths(tiles):
        with tavrine.open(path) as reader:
            whole = reader.read()
        assert z.loc[path, "count"] == len(whole)
        assert z.loc[path, "min"] == whole["z"].min() and z.loc[path, "max"] == whole["z"].max()
        assert z.loc[path, "mean"] == pytest.approx(whole["z"].mean(), rel=1e-12)
        values, counts = np.unique(whole["classification"], return_counts=True)
        assert classes.loc[path].to_dict() == dict(zip(values.tolist(), counts.tolist()))


def test_every_field_of_a_folder_and_the_coordinates_as_an_array(client, tiles):
    north = tiles / "north"
    frame = tavrine.dask.read(north, chunk_points=256).compute()
    arrays = [tavrine.open(p).read() for p in tile_paths(tiles) if "/north/" in p]
    for name in frame.columns:
        assert np.array_equal(frame[name].to_numpy(), np.concatenate([a[name] for a in arrays])), name
    xyz = tavrine.dask.read_array(tiles, chunk_points=256, recursive=True)
    assert xyz.shape == (sum(len(tavrine.open(p)) for p in tile_paths(tiles)), 3)
    in_order = tavrine.dask._files(tiles, recursive=True)
    assert np.array_equal(xyz.compute(), np.concatenate([tavrine.open(p).xyz() for p in in_order]))


def test_the_graph_holds_paths_and_ranges_only(tiles):
    # However many points the tiles hold, the graph is the same size: no
    # point travels in it, only what names where to read.
    points = tavrine.dask.read(str(tiles / "*" / "*"), fields=["z"], chunk_points=300)
    graph = pickle.dumps(dict(points.__dask_graph__()))
    assert len(graph) < 40_000
    assert b"tile_005.kvr" in graph


def test_what_it_refuses(tmp_path, tiles):
    with pytest.raises(FileNotFoundError):
        tavrine.dask.read(str(tmp_path / "*.las"))
    with pytest.raises(ValueError):
        tavrine.dask.partitions(tiles / "north", chunk_points=0)
    with pytest.raises(ValueError, match="no field"):
        tavrine.dask.read(tiles / "north", fields=["nir"])


def grid_tiles(folder, count=4, points=400):
    """Tiles side by side along x, 4 apart, each header's bounds its points'."""
    import struct
    from las_bytes import las_file
    paths = []
    for i in range(count):
        data = bytearray(las_file(points))
        offset_x, offset_y = 1000.0 + 4 * i, 2000.0
        data[155:163] = struct.pack("<d", offset_x)
        # X is the point's index, Y minus twice it, at a scale of 0.01.
        bounds = (offset_x + 0.01 * (points - 1), offset_x, offset_y, offset_y - 0.02 * (points - 1), 1e6, -1e6)
        data[179:227] = struct.pack("<6d", *bounds)
        path = folder / f"tile_{i}.las"
        path.write_bytes(bytes(data))
        paths.append(str(path))
    return paths


def test_a_selection_leaves_out_tiles_outside_its_areas_and_keeps_the_readers_points(tmp_path):
    paths = grid_tiles(tmp_path)
    # Over the edge of tiles 1 and 2 (its points all in tile 2), none of 0 and 3.
    middle = (1008.0, 2000.0)
    for every in (None, 3):
        selection = tavrine.Selection(areas=[("circle", middle[0], middle[1], 1.5)], every=every)
        parts = tavrine.dask.partitions(paths, chunk_points=100, selection=selection)
        assert sorted({p.path for p in parts}) == paths[1:3]
        if every is not None:
            assert len(parts) == 2
        expected = []
        for path in paths:
            with tavrine.open(path) as reader:
                expected.append(reader.read(fields=["x", "y", "z"], selection=selection))
        expected = np.concatenate(expected)
        assert len(expected) > 0
        frame = tavrine.dask.read(paths, fields=["x", "y", "z"], chunk_points=100, selection=selection)
        got = frame.compute(scheduler="synchronous")
        assert got["x"].tolist() == expected["x"].tolist() and got["z"].tolist() == expected["z"].tolist()
        rows = tavrine.dask.read_array(paths, chunk_points=100, selection=selection).compute(scheduler="synchronous")
        assert rows.tolist() == np.stack([expected["x"], expected["y"], expected["z"]], axis=1).tolist()
    far = tavrine.Selection(areas=("rect", 5000, 5000, 6000, 6000))
    assert tavrine.dask.partitions(paths, selection=far) == []


def tile_with_attribute(path, data_type, count=50, name=b"height"):
    """A LAS file of `count` points, each with one extra attribute `name` of
    `data_type` (1 uint8, 10 double, 21 three uint8 ...), zero for every point."""
    import struct
    from las_bytes import HEADER_SIZE, header, records, vlr
    sizes = {1: 1, 3: 2, 10: 8, 21: 3}
    descriptor = struct.pack("<2sBB32s4s24s24s24s24s24s32s", bytes(2), data_type, 0, name, bytes(4), bytes(24),
                             bytes(24), bytes(24), bytes(24), bytes(24), bytes(32))
    blob = vlr(b"LASF_Spec", 4, descriptor)
    head = bytearray(header(count))
    head[96:100] = (HEADER_SIZE + len(blob)).to_bytes(4, "little")  # offset to the points
    head[100:104] = (1).to_bytes(4, "little")                        # number of records
    head[105:107] = (20 + sizes[data_type]).to_bytes(2, "little")     # record length
    plain = np.frombuffer(records(count), np.uint8).reshape(count, 20)
    points = np.concatenate([plain, np.zeros((count, sizes[data_type]), np.uint8)], axis=1)
    path.write_bytes(bytes(head) + blob + points.tobytes())
    return str(path)


@pytest.mark.parametrize("types, fields", [
    ((1, 10), None),         # uint8 beside double
    ((1, 1, 3), None),       # the third tile differs
    ((1, 21), None),         # one value beside three
    ((10, 21), ["x", "height"]),
])
def test_an_attribute_of_one_name_and_two_types_is_refused_naming_the_tiles(tmp_path, types, fields):
    paths = [tile_with_attribute(tmp_path / f"t{k}.las", t) for k, t in enumerate(types)]
    with pytest.raises(ValueError) as raised:
        tavrine.dask.read(paths, fields=fields)
    message = str(raised.value)
    assert "'height'" in message
    assert repr(paths[0]) in message and repr(paths[-1]) in message


def test_an_attribute_of_one_type_in_every_tile_reads_every_tiles_values(tmp_path):
    paths = [tile_with_attribute(tmp_path / f"t{k}.las", 3) for k in range(3)]
    frame = tavrine.dask.read(paths).compute(scheduler="synchronous")
    assert len(frame) == 150
    assert frame["height"].notna().all()
