#include "tavrine/point_sample.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "tavrine/error.h"

namespace tavrine {

namespace {

// Records of a LAS file read together: a record costs nothing to reach, so
// short runs at many places spread the sample furthest, while each read's
// own cost (its lock, its seek) stays small beside the points it brings.
constexpr uint64_t kRecordRun = 16;

// The most KVR chunks a sample starts: each costs its decoders' set-up, as
// much as a few hundred points, whatever it holds. A survey in chunks of
// tens of thousands of points has far fewer; a file of a million one-point
// chunks gives these few points, spread as far, in a fraction of the time.
constexpr uint64_t kMostChunks = 2048;

// Points read at once: the scratch arrays stay small whatever the file
// claims, and the sample grows only by the points a read brought.
constexpr uint64_t kBlockPoints = 65'536;

// The k-th of `parts` even steps through `length`, exact for any 64-bit length.
uint64_t step(uint64_t k, uint64_t length, uint64_t parts) {
    return static_cast<uint64_t>(static_cast<unsigned __int128>(k) * length / parts);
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
    const uint64_t places = std::min({units.size(), budget, kMostChunks});
    const uint64_t per_chunk = budget / places;
    runs.reserve(places);
    for (uint64_t k = 0; k < places; ++k) {
        const PointRange& unit = units[step(2 * k + 1, units.size(), 2 * places)];
        runs.push_back({unit.first, std::min(per_chunk, unit.count)});
    }
    return runs;
}

// The sample so far, and the arrays one block of a run is read into.
class SampleBuilder {
public:
    SampleBuilder(const Reader& reader, PointSample& sample)
        : header_(reader.header()), sample_(sample), coloured_(reader.has_field(Field::red)) {}

    // Reads the run block after block onto the sample; throws as
    // Reader::read does, the points before the end kept.
    void read(Reader& reader, const PointRange& run, const ReadControl& control) {
        uint64_t done = 0;
        try {
            while (done < run.count) {
                const uint64_t count = std::min(run.count - done, kBlockPoints);
                read_block(reader, run.first + done, count, control);
                done += count;
            }
        } catch (const IncompleteFileError& error) {
            done += error.points_read();
            if (done > 0) sample_.runs.push_back({run.first, done});
            throw;
        }
        sample_.runs.push_back(run);
    }

private:
    void read_block(Reader& reader, uint64_t first, uint64_t count, const ReadControl& control) {
        const auto n = static_cast<size_t>(count);
        x_.resize(n);
        y_.resize(n);
        z_.resize(n);
        if (coloured_) {
            red_.resize(n);
            green_.resize(n);
            blue_.resize(n);
        }
        ReadControl block_control{.stop = control.stop};
        const uint64_t before = sample_.size();
        if (control.progress) {
            block_control.progress = [&](uint64_t points) { control.progress(before + points); };
        }
        try {
            reader.read(first, count, {.X = x_, .Y = y_, .Z = z_, .red = red_, .green = green_, .blue = blue_},
                        block_control);
        } catch (const IncompleteFileError& error) {
            append(static_cast<size_t>(error.points_read()));
            throw;
        }
        append(n);
    }

    void append(size_t count) {
        for (size_t i = 0; i < count; ++i) {
            sample_.x.push_back(x_[i] * header_.x_scale_factor + header_.x_offset);
            sample_.y.push_back(y_[i] * header_.y_scale_factor + header_.y_offset);
            sample_.z.push_back(z_[i] * header_.z_scale_factor + header_.z_offset);
        }
        if (!coloured_) return;
        sample_.red.insert(sample_.red.end(), red_.begin(), red_.begin() + static_cast<ptrdiff_t>(count));
        sample_.green.insert(sample_.green.end(), green_.begin(), green_.begin() + static_cast<ptrdiff_t>(count));
        sample_.blue.insert(sample_.blue.end(), blue_.begin(), blue_.begin() + static_cast<ptrdiff_t>(count));
    }

    const HeaderSummary& header_;
    PointSample& sample_;
    bool coloured_;
    std::vector<int32_t> x_, y_, z_;  // kBlockPoints at most
    std::vector<uint16_t> red_, green_, blue_;
};

// Whether the points end where the units do, when the header claims more:
// the points after them, read as a conversion reaches them, a block at most
// (a KVR table that lists fewer chunks than the points leaves its last
// chunk unlisted too). Their message when they end there ("WARNING:
// end-of-file after ..."); empty when the block is there after all.
std::string end_before_claim(Reader& reader, uint64_t at, const std::stop_token& stop) {
    const auto count = static_cast<size_t>(std::min(reader.point_count() - at, kBlockPoints));
    std::vector<int32_t> x(count), y(count), z(count);
    try {
        reader.read(at, count, {.X = x, .Y = y, .Z = z}, {.stop = stop});
    } catch (const IncompleteFileError& error) {
        return error.what();
    }
    return {};
}

}  // namespace

// Opened as a regular file only: a pipe or a device may hold the read for
// ever, where no stop request could reach it.
PointSample sample_points(const std::filesystem::path& path, const SampleOptions& options,
                          const ReadControl& control) {
    Reader reader = Reader::open(path, {.threads = 1, .regular_file_only = true});
    const HeaderSummary& header = reader.header();
    PointSample sample;
    sample.file_points = reader.point_count();
    const std::vector<PointRange> units = reader.units();
    const std::vector<PointRange> planned =
        plan_runs(sample.file_points, header.compressed, units, std::max<uint64_t>(options.max_points, 1));

    SampleBuilder builder(reader, sample);
    bool ended = false;
    for (const PointRange& run : planned) {
        if (run.count == 0) continue;
        try {
            builder.read(reader, run, control);
        } catch (const IncompleteFileError& error) {
            sample.message = error.what();
            ended = true;
            break;
        }
    }
    // A header that claims more points than the units hold would go
    // unnoticed by runs inside them; a conversion finds the end and says so.
    const uint64_t covered = units.empty() ? 0 : units.back().first + units.back().count;
    const uint64_t planned_end = planned.empty() ? 0 : planned.back().first + planned.back().count;
    if (!ended && !units.empty() && covered < sample.file_points && planned_end <= covered) {
        sample.message = end_before_claim(reader, covered, control.stop);
    }
    if (control.progress) control.progress(sample.size());
    return sample;
}

}  // namespace tavrine
