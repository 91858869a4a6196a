// The library's read of a large file, as a program or the Python module
// reads it: 4,000,000 points of format 3, from a KVR file (items of version
// 2, chunks of 50,000) and from the uncompressed LAS file with the same
// points, into the columns x, y, z, intensity, gps_time and colour, at
// every core (0, the default) and at 1, 2 and 8 threads (the argument); and
// as the Python module reads it, into records: a whole read and the world
// coordinates alone (bench/python_read_bench.py times the module itself
// against the command line's decoding).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "tavrine/reader.h"
#include "tests/support/kvr_file_builder.h"
#include "tests/support/temp_dir.h"

namespace tavrine {
namespace {

constexpr size_t kPoints = 4'000'000;

struct Inputs {
    test::TempDir folder;  // removed with the files
    std::string kvr;
    std::string las;

    Inputs() {
        if (!folder.ok()) return;
        const std::filesystem::path& dir = folder.path();
        KvrFileBuilder b(3, 2);
        b.las.points = KvrFileBuilder::walk_points(kPoints, 2026);
        b.descriptor.chunk_size = 50000;
        kvr = (dir / "points.kvr").string();
        las = (dir / "plain.las").string();
        test::write_bytes(kvr, b.build().bytes);
        test::write_bytes(las, b.las.build());
    }
};

const Inputs& inputs() {
    static const Inputs made;
    return made;
}

// The arrays are made once, and touched once before the first read: the
// read is measured, not the first faults of fresh pages.
struct Columns {
    std::vector<int32_t> x, y, z;
    std::vector<uint16_t> intensity, red, green, blue;
    std::vector<double> gps_time;

    Columns()
        : x(kPoints), y(kPoints), z(kPoints), intensity(kPoints), red(kPoints), green(kPoints), blue(kPoints),
          gps_time(kPoints) {}
    PointBuffers buffers() {
        return {.X = x, .Y = y, .Z = z, .intensity = intensity, .gps_time = gps_time, .red = red, .green = green,
                .blue = blue};
    }
};

void read_file(benchmark::State& state, const std::string& path) {
    Columns columns;
    for (auto _ : state) {
        Reader reader = Reader::open(path, {.threads = static_cast<unsigned>(state.range(0))});
        if (reader.point_count() != kPoints) {
            state.SkipWithError("unexpected point count");
            break;
        }
        reader.read(0, kPoints, columns.buffers());
        benchmark::DoNotOptimize(columns.x.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
}

// As the Python module reads: every field a whole read() gives, into one
// array of records (numpy's structured array), or the world coordinates
// alone (read(fields=["x", "y", "z"])), each field a column of the records.
void read_records(benchmark::State& state, const std::string& path, bool world_only) {
    Reader probe = Reader::open(path);
    std::vector<std::pair<Field, size_t>> places;  // field, offset in a record
    size_t stride = 0;
    for (const FieldInfo& info : probe.fields()) {
        const bool world = info.field == Field::x || info.field == Field::y || info.field == Field::z;
        // What the module leaves out of a whole read: the printed values and the flags as one number.
        const bool twice = info.field == Field::printed_classification || info.field == Field::printed_return_number ||
                           info.field == Field::printed_number_of_returns || info.field == Field::classification_flags;
        if (world_only ? !world : twice) continue;
        places.emplace_back(info.field, stride);
        stride += value_size(info.type) * info.values_per_point;
    }
    std::vector<unsigned char> records(stride * kPoints, 1);  // touched once: the read is measured
    for (auto _ : state) {
        Reader reader = Reader::open(path, {.threads = static_cast<unsigned>(state.range(0))});
        PointBuffers buffers{.record_stride = stride};
        for (const auto& [field, offset] : places) buffers.bind(field, records.data() + offset, kPoints);
        reader.read(0, kPoints, buffers);
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
    state.counters["record_bytes"] = static_cast<double>(stride);
}

void BM_LibraryReadKvr(benchmark::State& state) { read_file(state, inputs().kvr); }
void BM_LibraryReadKvrRecords(benchmark::State& state) { read_records(state, inputs().kvr, false); }
void BM_LibraryReadKvrWorldXyz(benchmark::State& state) { read_records(state, inputs().kvr, true); }
void BM_LibraryReadLas(benchmark::State& state) { read_file(state, inputs().las); }

BENCHMARK(BM_LibraryReadKvr)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Arg(2)->Arg(8)->UseRealTime();
BENCHMARK(BM_LibraryReadLas)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Arg(2)->Arg(8)->UseRealTime();
BENCHMARK(BM_LibraryReadKvrRecords)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(BM_LibraryReadKvrWorldXyz)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->UseRealTime();

}  // namespace
}  // namespace tavrine
