// The library's read of a large file, as a program or the Python module
// reads it: 4,000,000 points of format 3, from a KVR file (items of version
// 2, chunks of 50,000) and from the uncompressed LAS file with the same
// points, into the columns x, y, z, intensity, gps_time and colour, at
// every core (0, the default) and at 1, 2 and 8 threads (the argument).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "tavrine/reader.h"
#include "tests/support/kvr_file_builder.h"

namespace tavrine {
namespace {

constexpr size_t kPoints = 4'000'000;

struct Inputs {
    std::filesystem::path dir;
    std::string kvr;
    std::string las;

    Inputs() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavrine_bench_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        dir = pattern;
        KvrFileBuilder b(3, 2);
        b.las.points = KvrFileBuilder::walk_points(kPoints, 2026);
        b.descriptor.chunk_size = 50000;
        kvr = (dir / "points.kvr").string();
        las = (dir / "plain.las").string();
        write(kvr, b.build().bytes);
        write(las, b.las.build());
    }
    ~Inputs() {
        std::error_code ignored;
        if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    }

    static void write(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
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
        return {.x = x, .y = y, .z = z, .intensity = intensity, .gps_time = gps_time, .red = red, .green = green,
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

void BM_LibraryReadKvr(benchmark::State& state) { read_file(state, inputs().kvr); }
void BM_LibraryReadLas(benchmark::State& state) { read_file(state, inputs().las); }

BENCHMARK(BM_LibraryReadKvr)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Arg(2)->Arg(8)->UseRealTime();
BENCHMARK(BM_LibraryReadLas)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Arg(2)->Arg(8)->UseRealTime();

}  // namespace
}  // namespace tavrine
