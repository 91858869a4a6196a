// Writing is the hot loop of a conversion: 1,000,000 points of format 3 as
// "xyziRGB" lines to a file, by the text writer and, beside it, by one
// snprintf per column into the same kind of large buffer.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "las/las_header.h"
#include "las/las_point.h"
#include "textwrite/text_point_writer.h"

namespace tavrine {
namespace {

constexpr int64_t kPoints = 1'000'000;

// Raw record integers, before scale and offset: with fill_header's values an x of -1000000 is the
// coordinate 490000.00.
struct PointFields {
    int32_t x, y, z;
    uint16_t intensity;
    uint16_t rgb[3];
};

// A few thousand different points, cycled: realistic digit counts without a
// million records in memory.
const std::vector<PointFields>& sample_points() {
    // Built once, on the first call, from a fixed seed, so both benchmarks write the same points;
    // each calls this before its timed loop.
    static const std::vector<PointFields> points = [] {
        std::mt19937 random(2024);
        std::vector<PointFields> result(4096);
        for (PointFields& p : result) {
            // The remainder is made signed before the subtraction, so about half of the values are
            // negative: 0 gives -1000000 and 1999999 gives 999999.
            p.x = static_cast<int32_t>(random() % 2000000) - 1000000;
            p.y = static_cast<int32_t>(random() % 2000000) - 1000000;
            p.z = static_cast<int32_t>(random() % 100000);
            p.intensity = static_cast<uint16_t>(random());
            for (uint16_t& c : p.rgb) c = static_cast<uint16_t>(random());
        }
        return result;
    }();
    return points;
}

void fill_header(LasHeader& header) {
    header.point_data_format = 3;
    // A step of 0.01 means two decimals, the number the "%.2f" columns below are written with;
    // change both together.
    header.x_scale_factor = header.y_scale_factor = header.z_scale_factor = 0.01;
    header.x_offset = 500000;
    header.y_offset = 4000000;
    header.z_offset = 0;
    header.number_of_point_records = static_cast<uint32_t>(kPoints);
}

std::string output_path(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

void BM_TextPointWriter(benchmark::State& state) {
    LasHeader header;
    fill_header(header);
    const std::vector<PointFields>& samples = sample_points();
    const std::string path = output_path("text_writer_bench_writer.txt");
    LasPoint point;
    for (auto _ : state) {
        TextPointWriter writer;
        if (!writer.open(path.c_str(), &header, "xyziRGB", std::nullopt)) {
            state.SkipWithError("cannot open the output");
            return;
        }
        for (int64_t n = 0; n < kPoints; ++n) {
            // The mask is a remainder by the sample count and works only while that is 4096, a
            // power of two: point 4096 takes sample 0 again, and a pass ends after 244 full rounds
            // and 576 points more.
            const PointFields& p = samples[static_cast<size_t>(n) & 4095];
            point.x = p.x;
            point.y = p.y;
            point.z = p.z;
            point.intensity = p.intensity;
            point.rgb[0] = p.rgb[0];
            point.rgb[1] = p.rgb[1];
            point.rgb[2] = p.rgb[2];
            writer.write_point(point);
        }
        // Closing is inside the timed loop, so work left until then counts too, and DoNotOptimize
        // keeps the result from being discarded.
        benchmark::DoNotOptimize(writer.close());
    }
    state.counters["points_per_second"] =
        benchmark::Counter(static_cast<double>(kPoints * state.iterations()), benchmark::Counter::kIsRate);
    std::filesystem::remove(path);
}

// The same lines with one snprintf per column, through a buffer of the same size.
void BM_SnprintfPerColumn(benchmark::State& state) {
    LasHeader header;
    fill_header(header);
    const std::vector<PointFields>& samples = sample_points();
    const std::string path = output_path("text_writer_bench_snprintf.txt");
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state) {
        // Binary mode keeps the explicit CR LF ending as it is on platforms that translate
        // newlines.
        std::FILE* stream = std::fopen(path.c_str(), "wb");
        if (stream == nullptr) {
            state.SkipWithError("cannot open the output");
            return;
        }
        size_t fill = 0;
        auto column = [&](const char* format, auto value, char after) {
            // 512 bytes hold the longest "%.2f" of a double, 313 characters, with its terminating
            // zero, the separator and the newline that the point loop appends without a check of
            // its own.
            if (buffer.size() - fill < 512) {
                std::fwrite(buffer.data(), 1, fill, stream);
                fill = 0;
            }
            // The count returned by snprintf leaves out the terminating zero, so the separator
            // overwrites it: 7 is stored as '7' and a zero, the count is 1, and the space lands at
            // index 1.
            fill += static_cast<size_t>(std::snprintf(buffer.data() + fill, buffer.size() - fill, format, value));
            buffer[fill++] = after;
        };
        for (int64_t n = 0; n < kPoints; ++n) {
            const PointFields& p = samples[static_cast<size_t>(n) & 4095];
            column("%.2f", header.world_x(p.x), ' ');
            column("%.2f", header.world_y(p.y), ' ');
            column("%.2f", header.world_z(p.z), ' ');
            column("%d", static_cast<int>(p.intensity), ' ');
            column("%d", static_cast<int>(p.rgb[0]), ' ');
            column("%d", static_cast<int>(p.rgb[1]), ' ');
            column("%d", static_cast<int>(p.rgb[2]), '\r');
            buffer[fill++] = '\n';
        }
        // Writes what has gathered since the last flush; without it the end of the file would be
        // lost.
        std::fwrite(buffer.data(), 1, fill, stream);
        std::fclose(stream);
    }
    state.counters["points_per_second"] =
        benchmark::Counter(static_cast<double>(kPoints * state.iterations()), benchmark::Counter::kIsRate);
    std::filesystem::remove(path);
}

BENCHMARK(BM_TextPointWriter)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SnprintfPerColumn)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tavrine
