// The formatting of coordinates and integers alone, without the writer or
// any file: most of a LAS to text conversion's time is spent here.

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/support/kvr_file_builder.h"
#include "textwrite/number_format.h"

namespace tavrine {
namespace {

// x, y, z of the builder's walk (the survey files' points) at 0.01 or
// 0.001, in line order: two to seven integer digits, both signs, each axis
// with its own run of lengths, as a conversion meets them.
std::vector<double> survey_coordinates(double scale) {
    std::vector<double> values;
    for (const LasBuilderPoint& p : KvrFileBuilder::walk_points(1 << 19, 7)) {
        for (const int32_t c : {p.x, p.y, p.z}) values.push_back(static_cast<double>(c) * scale);
    }
    return values;
}

// Formats every value once per iteration, `format(text, value)` giving the
// length written.
template <typename Value, typename Format>
void time_formatting(benchmark::State& state, const std::vector<Value>& values, Format format) {
    std::array<char, kNumberTextCapacity> text{};
    size_t total = 0;
    for (auto _ : state) {
        for (const Value v : values) total += format(NumberText(text), v);
        benchmark::DoNotOptimize(text);
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
}

int decimals_of(const benchmark::State& state) { return static_cast<int>(state.range(0)); }
double scale_of(const benchmark::State& state) { return decimals_of(state) == 2 ? 0.01 : 0.001; }

void BM_FormatCoordinate(benchmark::State& state) {
    const double scale = scale_of(state);
    time_formatting(state, survey_coordinates(scale),
                    [scale](NumberText out, double v) { return format_coordinate(out, v, scale); });
}
BENCHMARK(BM_FormatCoordinate)->Arg(2)->Arg(3);

// The same with the decimals known, as format_fixed takes them.
void BM_FormatFixed(benchmark::State& state) {
    const int decimals = decimals_of(state);
    time_formatting(state, survey_coordinates(scale_of(state)),
                    [decimals](NumberText out, double v) { return format_fixed(out, v, decimals); });
}
BENCHMARK(BM_FormatFixed)->Arg(2)->Arg(3);

// The writer's way when the offset is a whole number of units: from the
// stored integers (the walk's, offset 0), with no double at all.
void BM_FormatUnits(benchmark::State& state) {
    const int decimals = decimals_of(state);
    std::vector<int64_t> stored;
    for (const LasBuilderPoint& p : KvrFileBuilder::walk_points(1 << 19, 7)) stored.insert(stored.end(), {p.x, p.y, p.z});
    time_formatting(state, stored, [decimals](NumberText out, int64_t units) {
        return format_units(out, units, decimals, units < 0);
    });
}
BENCHMARK(BM_FormatUnits)->Arg(2)->Arg(3);

// Colours and intensities: the integer columns of "xyziRGB".
void BM_FormatChannel(benchmark::State& state) {
    std::mt19937 random(2024);
    std::vector<uint16_t> values(1 << 16);
    for (uint16_t& v : values) v = static_cast<uint16_t>(random());
    std::array<char, 8> text{};
    size_t total = 0;
    for (auto _ : state) {
        for (const uint16_t v : values) total += static_cast<size_t>(std::to_chars(text.data(), text.data() + text.size(), v).ptr - text.data());
        benchmark::DoNotOptimize(text);
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
}
BENCHMARK(BM_FormatChannel);

}  // namespace
}  // namespace tavrine
