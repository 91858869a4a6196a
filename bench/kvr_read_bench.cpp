// Reading 2,000,000 points of format 3 from a KVR file (items of version 2,
// chunks of 50,000) and from the uncompressed LAS file with the same points:
// converted to TXT "xyziRGB" through the conversion run at 1 and 2 threads
// (the argument), and read alone; beside them the I/O floor: the LAS file's
// bytes read and as many bytes of text written, as a plain copy would. A
// medium KVR file of 120,000 points at 1 and 2 threads, wall and CPU time,
// alone and as one of a run's many tiles.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "convert/conversion_options.h"
#include "convert/conversion_run.h"
#include "convert/status_line.h"
#include "lasread/las_file_reader.h"
#include "tests/support/kvr_file_builder.h"
#include "tests/support/temp_dir.h"

namespace tavrine {
namespace {

constexpr size_t kPoints = 2'000'000;
constexpr size_t kMediumPoints = 120'000;

class QuietStatus final : public StatusLine {
public:
    void set_text(std::string_view) override {}
};

class QuietProgress final : public ProgressBar {
public:
    void set_range(int64_t, int64_t) override {}
    void set_position(int64_t) override {}
};

// The two input files, written once into a private folder.
struct Inputs {
    test::TempDir folder;  // removed with the files
    std::string kvr;
    std::string las;
    // A medium tile: 120,000 points of format 5 (wave packets), whose
    // threads must not cost more than they save.
    std::string medium_kvr;

    Inputs() {
        if (!folder.ok()) return;
        const std::filesystem::path& dir = folder.path();
        KvrFileBuilder b(3, 2);
        b.las.points = KvrFileBuilder::walk_points(kPoints, 2024);
        b.descriptor.chunk_size = 50000;
        kvr = (dir / "points.kvr").string();
        las = (dir / "plain.las").string();
        test::write_bytes(kvr, b.build().bytes);
        test::write_bytes(las, b.las.build());
        KvrFileBuilder medium(5, 2);
        medium.las.points = KvrFileBuilder::walk_points(kMediumPoints, 2025);
        medium.descriptor.chunk_size = 50000;
        medium_kvr = (dir / "medium.kvr").string();
        test::write_bytes(medium_kvr, medium.build().bytes);
    }
};

const Inputs& inputs() {
    static const Inputs made;
    return made;
}

// With a workspace, the iterations share it as the files of one run do.
void convert_to_txt(benchmark::State& state, const std::string& path, size_t points = kPoints,
                    ParallelWorkspace* workspace = nullptr) {
    ConversionOptions options;
    options.set_parse_string("xyziRGB");
    options.set_forced_format("txt");
    options.set_overwrite(true);
    options.set_threads(static_cast<unsigned>(state.range(0)));
    QuietStatus status;
    QuietProgress progress;
    for (auto _ : state) {
        if (convert_file(options, path, status, progress, {}, workspace) != FileOutcome::converted)
            state.SkipWithError("conversion failed");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points));
}

void read_only(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        LasFileReader reader;
        if (!reader.open(path.c_str())) {
            state.SkipWithError("cannot open");
            break;
        }
        int64_t sum = 0;
        while (reader.read_point()) sum += reader.point.x;
        benchmark::DoNotOptimize(sum);
        if (reader.points_read != static_cast<int64_t>(kPoints)) state.SkipWithError("short read");
        reader.close();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
}

// Copies the LAS file's bytes into a file of the size of the text output.
void io_floor(benchmark::State& state) {
    const std::string& in_path = inputs().las;
    const std::string out_path = (inputs().folder.path() / "floor.txt").string();
    const std::uintmax_t text_size = [&] {
        ConversionOptions options;
        options.set_parse_string("xyziRGB");
        options.set_forced_format("txt");
        options.set_overwrite(true);
        QuietStatus status;
        QuietProgress progress;
        convert_file(options, in_path, status, progress);
        return std::filesystem::file_size((inputs().folder.path() / "plain.txt"));
    }();
    std::vector<char> block(1 << 20);
    for (auto _ : state) {
        std::FILE* in = std::fopen(in_path.c_str(), "rb");
        std::FILE* out = std::fopen(out_path.c_str(), "wb");
        if (in == nullptr || out == nullptr) {
            state.SkipWithError("cannot open");
            break;
        }
        std::uintmax_t written = 0;
        while (written < text_size) {
            size_t got = std::fread(block.data(), 1, block.size(), in);
            if (got == 0) {
                std::rewind(in);  // the text is larger than the points
                continue;
            }
            got = static_cast<size_t>(std::min<std::uintmax_t>(got, text_size - written));
            std::fwrite(block.data(), 1, got, out);
            written += got;
        }
        std::fclose(in);
        std::fclose(out);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
}

void BM_KvrToTxt(benchmark::State& state) { convert_to_txt(state, inputs().kvr); }
void BM_LasToTxt(benchmark::State& state) { convert_to_txt(state, inputs().las); }
void BM_MediumKvrToTxt(benchmark::State& state) { convert_to_txt(state, inputs().medium_kvr, kMediumPoints); }
void BM_MediumTilesToTxt(benchmark::State& state) {
    ParallelWorkspace workspace;
    convert_to_txt(state, inputs().medium_kvr, kMediumPoints, &workspace);
}
void BM_KvrReadOnly(benchmark::State& state) { read_only(state, inputs().kvr); }
void BM_LasReadOnly(benchmark::State& state) { read_only(state, inputs().las); }

BENCHMARK(BM_KvrToTxt)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(1)->Arg(2)->UseRealTime();
BENCHMARK(BM_LasToTxt)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(1)->Arg(2)->UseRealTime();
// Wall time and the CPU time of every thread: at 2 threads a medium file must
// be no slower, and take at most a tenth more CPU, than at 1.
BENCHMARK(BM_MediumKvrToTxt)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(2)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_MediumTilesToTxt)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(2)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_KvrReadOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LasReadOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(io_floor)->Name("BM_IoFloor")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace tavrine
