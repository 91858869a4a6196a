// A KVR file of 70,000 one-point chunks (format 3, items of version 2)
// converted to TXT "xyziRGB" through the conversion run at 1, 2, 8 and 15
// threads (the argument), wall time and the CPU time of every thread: the
// work is bounded by the file's points and must not grow with the threads
// (each chunk resets the decoders' models, and each unit is handed from a
// worker to the writer). Whole-process figures of the same case come from
// tavrine_make_survey --chunk 1 and the command line.

#include <filesystem>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "convert/conversion_options.h"
#include "convert/conversion_run.h"
#include "convert/status_line.h"
#include "tests/support/kvr_file_builder.h"
#include "tests/support/temp_dir.h"

namespace tavrine {
namespace {

constexpr size_t kPoints = 70'000;

class QuietStatus final : public StatusLine {
public:
    void set_text(std::string_view) override {}
};

class QuietProgress final : public ProgressBar {
public:
    void set_range(int64_t, int64_t) override {}
    void set_position(int64_t) override {}
};

struct Input {
    test::TempDir folder;  // removed with the file
    std::string kvr;

    Input() {
        if (!folder.ok()) return;
        KvrFileBuilder b(3, 2);
        b.las.points = KvrFileBuilder::walk_points(kPoints, 2027);
        b.descriptor.chunk_size = 1;
        kvr = (folder.path() / "tiny.kvr").string();
        test::write_bytes(kvr, b.build().bytes);
    }
};

const Input& input() {
    static const Input made;
    return made;
}

void BM_OnePointChunksToTxt(benchmark::State& state) {
    const std::string& path = input().kvr;  // made before the timing starts
    ConversionOptions options;
    options.set_parse_string("xyziRGB");
    options.set_forced_format("txt");
    options.set_overwrite(true);
    options.set_threads(static_cast<unsigned>(state.range(0)));
    QuietStatus status;
    QuietProgress progress;
    for (auto _ : state) {
        if (convert_file(options, path, status, progress) != FileOutcome::converted)
            state.SkipWithError("conversion failed");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
}

BENCHMARK(BM_OnePointChunksToTxt)
    ->Unit(benchmark::kMillisecond)
    ->Arg(1)
    ->Arg(2)
    ->Arg(8)
    ->Arg(15)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace
}  // namespace tavrine
