// The dialog's picture of a 20-million-point survey, and tavrine --preview's:
// the sample read through the chunk table (KVR) or the records (LAS), then
// binned and drawn at 256 by 256 pixels, and the two steps apart; and the
// sample of a file of a million one-point chunks, where the cost of each
// chunk, not of its points, is what counts. The tiles are written once into
// a private folder by the survey maker of the tests.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "tavrine/point_sample.h"
#include "tavrine/app/top_view.h"
#include "tests/support/kvr_file_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/survey_points.h"

namespace tavrine {
namespace {

constexpr size_t kPoints = 20'000'000;

constexpr size_t kOnePointChunks = 1'000'000;

struct Survey {
    test::TempDir folder;  // removed with the files
    std::string kvr, las, one_point_chunks;

    Survey() {
        if (!folder.ok()) return;
        const std::filesystem::path& dir = folder.path();
        KvrFileBuilder b(3, 2);
        b.descriptor.chunk_size = 50'000;
        b.las.points = survey_points(kPoints, 2026);
        kvr = (dir / "survey.kvr").string();
        las = (dir / "survey.las").string();
        test::write_bytes(kvr, b.build().bytes);
        test::write_bytes(las, b.las.build());

        KvrFileBuilder tiny(3, 2);
        tiny.descriptor.chunk_size = 1;
        tiny.las.points = survey_points(kOnePointChunks, 2027);
        one_point_chunks = (dir / "one_point_chunks.kvr").string();
        test::write_bytes(one_point_chunks, tiny.build().bytes);
    }
};

const Survey& survey() {
    static const Survey made;
    return made;
}

const std::string& path_of(const benchmark::State& state) {
    switch (state.range(0)) {
        case 0: return survey().kvr;
        case 1: return survey().las;
        default: return survey().one_point_chunks;
    }
}

const char* label_of(const benchmark::State& state) {
    switch (state.range(0)) {
        case 0: return "20M points, KVR";
        case 1: return "20M points, LAS";
        default: return "1M one-point chunks, KVR";
    }
}

// What the dialog waits for after a click on a line.
void BM_TopView(benchmark::State& state) {
    const std::string& path = path_of(state);
    for (auto _ : state) {
        const TopView view = top_view(path, {.width = 256, .height = 256});
        benchmark::DoNotOptimize(view.rgba.data());
    }
    state.SetLabel(label_of(state));
}

void BM_Sample(benchmark::State& state) {
    const std::string& path = path_of(state);
    uint64_t points = 0;
    for (auto _ : state) {
        const PointSample sample = sample_points(path);
        points = sample.size();
        benchmark::DoNotOptimize(sample.x.data());
    }
    state.counters["points"] = static_cast<double>(points);
    state.SetLabel(label_of(state));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points));
}

void BM_Draw(benchmark::State& state) {
    const PointSample sample = sample_points(path_of(state));
    for (auto _ : state) {
        const TopView view = draw_top_view(sample, {.width = 256, .height = 256});
        benchmark::DoNotOptimize(view.rgba.data());
    }
}

BENCHMARK(BM_TopView)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sample)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Draw)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tavrine
