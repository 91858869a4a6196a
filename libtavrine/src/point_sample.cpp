#include "tavrine/point_sample.h"

#include <algorithm>
#include <system_error>

#include "tavrine/error.h"

namespace tavrine {

namespace {

// Records of a LAS file read together: a record costs nothing to reach, so
// short runs at many places spread the sample furthest, while each read's
// own cost (its lock, its seek) stays small beside the points it brings.
constexpr uint64_t kRecordRun = 16;

// The k-th of `parts` even steps through `length`, exact for any 64-bit length.
uint64_t step(uint64_t k, uint64_t length, uint64_t parts) {
    return static_cast<uint64_t>(static_cast<unsigned __int128>(k) * length / parts);
}

// Where the points of a file of `total` points that a regular file holds
// lie, as its units say; a stream or a file we cannot look at has none.
std::vector<PointRange> units_of(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return {};
    return point_units(path);
}

// The runs to read: none overlapping, in file order, `budget` points at most.
std::vector<PointRange> plan_runs(uint64_t total, bool compressed, const std::vector<PointRange>& units,
                                  uint64_t budget) {
    if (total <= budget) return {{0, total}};
    if (units.empty()) return {{0, budget}};
    std::vector<PointRange> runs;
    if (!compressed) {
        // Every record is a start; only those the file holds are listed.
        const uint64_t held = units.back().first + units.back().count;
        if (held <= budget) return {{0, held}};
        const uint64_t places = std::max<uint64_t>(budget / kRecordRun, 1);
        const uint64_t run = budget / places;  // held / places > run: the runs never touch
        runs.reserve(places);
        for (uint64_t k = 0; k < places; ++k) runs.push_back({step(k, held, places), run});
        return runs;
    }
    // The first points of chunks spread over the table, the middle chunk of
    // each of `places` equal shares: every chunk decoded once, from its start.
    const uint64_t places = std::min<uint64_t>(units.size(), budget);
    const uint64_t per_chunk = budget / places;
    runs.reserve(places);
    for (uint64_t k = 0; k < places; ++k) {
        const PointRange& unit = units[step(2 * k + 1, units.size(), 2 * places)];
        runs.push_back({unit.first, std::min(per_chunk, unit.count)});
    }
    return runs;
}

}  // namespace

PointSample sample_points(const std::filesystem::path& path, const SampleOptions& options,
                          const ReadControl& control) {
    Reader reader = Reader::open(path, {.threads = 1});
    const HeaderSummary& header = reader.header();
    PointSample sample;
    sample.file_points = reader.point_count();
    const std::vector<PointRange> planned =
        plan_runs(sample.file_points, header.compressed, units_of(path), std::max<uint64_t>(options.max_points, 1));

    uint64_t planned_points = 0;
    for (const PointRange& run : planned) planned_points += run.count;
    std::vector<int32_t> x(planned_points), y(planned_points), z(planned_points);
    const bool coloured = reader.has_field(Field::red);
    std::vector<uint16_t> red(coloured ? planned_points : 0), green(red.size()), blue(red.size());

    uint64_t stored = 0;
    for (const PointRange& run : planned) {
        if (run.count == 0) continue;
        const size_t at = static_cast<size_t>(stored);
        const auto slice = [&](auto& column) {
            return column.empty() ? std::span<typename std::decay_t<decltype(column)>::value_type>()
                                  : std::span(column).subspan(at, static_cast<size_t>(run.count));
        };
        const PointBuffers buffers{.x = slice(x), .y = slice(y), .z = slice(z),
                                   .red = slice(red), .green = slice(green), .blue = slice(blue)};
        ReadControl run_control{.stop = control.stop};
        if (control.progress) {
            run_control.progress = [&](uint64_t points) { control.progress(stored + points); };
        }
        try {
            reader.read(run.first, run.count, buffers, run_control);
        } catch (const IncompleteFileError& error) {
            if (error.points_read() > 0) sample.runs.push_back({run.first, error.points_read()});
            stored += error.points_read();
            sample.message = error.what();
            break;
        }
        sample.runs.push_back(run);
        stored += run.count;
    }
    if (control.progress) control.progress(stored);

    const auto count = static_cast<size_t>(stored);
    sample.x.resize(count);
    sample.y.resize(count);
    sample.z.resize(count);
    for (size_t i = 0; i < count; ++i) {
        sample.x[i] = x[i] * header.x_scale_factor + header.x_offset;
        sample.y[i] = y[i] * header.y_scale_factor + header.y_offset;
        sample.z[i] = z[i] * header.z_scale_factor + header.z_offset;
    }
    if (coloured) {
        red.resize(count);
        green.resize(count);
        blue.resize(count);
        sample.red = std::move(red);
        sample.green = std::move(green);
        sample.blue = std::move(blue);
    }
    return sample;
}

}  // namespace tavrine
