#include "tavrine/reader.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine_path.h"
#include "extra_attributes_of.h"
#include "file_opening.h"
#include "header_records_of.h"
#include "header_summary_of.h"
#include "reader_reprojection.h"
#include "las/message_sink.h"
#include "lasread/las_file_reader.h"
#include "lasread/point_filter.h"
#include "lasread/spatial_index.h"
#include "lasread/point_unit_plan.h"
#include "lasread/unit_reader_pool.h"
#include "nul_free_path.h"
#include "parallel_range_read.h"
#include "point_columns.h"
#include "selection_tests.h"

namespace tavrine {

namespace {

// Points the one reader reads between two looks at the stop and the
// progress: well under a millisecond.
constexpr int64_t kPointsBetweenLooks = 4'096;

}  // namespace

struct Reader::State {
    explicit State(const std::filesystem::path& file, ReadOptions options)
        : path(engine_path(file)), threads(threads_or_every_core(options.threads)) {}

    std::string path;
    size_t threads;
    // Held for the whole of a read: the one reader, the unit readers and the
    // message lines are the state of one read at a time.
    std::mutex reading;
    CollectingSink messages;               // everything the one reader says
    LasFileReader one_reader{messages};    // the reader that reads as --threads 1 does
    HeaderSummary summary;
    std::vector<ExtraAttribute> extra_attributes;
    std::vector<HeaderRecord> records;     // views into one_reader.header's records
    std::optional<PointColumns> columns;   // set once the file is open
    std::vector<PointUnit> units;          // the file's, cut as the command line cuts it
    UnitReaderPool unit_readers;           // open on the one reader's file from the first read on
    // The one reader's last read ended cleanly between two points, so that it
    // reads on from where it stands without a seek.
    bool one_reader_between_points = true;
    // The file's spatial index, looked for at the first read of areas.
    bool index_looked_for = false;
    std::optional<SpatialIndex> index;
    std::unique_ptr<ReaderReprojection> reprojection;  // none: the file's own coordinates
};

Reader::Reader(std::unique_ptr<State> state) : state_(std::move(state)) {}
Reader::Reader(Reader&&) noexcept = default;
Reader& Reader::operator=(Reader&&) noexcept = default;
Reader::~Reader() = default;

Reader Reader::open(const std::filesystem::path& path, ReadOptions options) {
    expect_nul_free(path);
    auto state = std::make_unique<State>(path, options);
    open_or_throw(state->one_reader, state->messages, state->path, options.regular_file_only);
    state->summary = header_summary_of(state->one_reader.header);
    state->extra_attributes = extra_attributes_of(state->one_reader.header);
    state->records = header_records_of(state->one_reader.header);
    state->columns.emplace(state->one_reader.point, state->one_reader.header);
    state->units = plan_point_units(state->one_reader, kRunPoints, kMaxUnitPoints);
    state->reprojection = ReaderReprojection::make(state->one_reader.header, options, state->messages);
    return Reader(std::move(state));
}

namespace {

void expect_open(const void* state) {
    if (state == nullptr) throw std::logic_error("tavrine::Reader: used after it was moved from");
}

}  // namespace

const HeaderSummary& Reader::header() const {
    expect_open(state_.get());
    return state_->summary;
}

size_t Reader::threads() const {
    expect_open(state_.get());
    return state_->threads;
}

uint64_t Reader::point_count() const {
    expect_open(state_.get());
    return static_cast<uint64_t>(std::max<int64_t>(state_->one_reader.point_count, 0));
}

std::span<const FieldInfo> Reader::fields() const {
    expect_open(state_.get());
    return state_->columns->fields();
}

bool Reader::has_field(Field field) const {
    expect_open(state_.get());
    return state_->columns->holds(field);
}

size_t Reader::extra_bytes_per_point() const {
    expect_open(state_.get());
    return state_->columns->extra_bytes_per_point();
}

std::span<const ExtraAttribute> Reader::extra_attributes() const {
    expect_open(state_.get());
    return state_->extra_attributes;
}

std::span<const HeaderRecord> Reader::records() const {
    expect_open(state_.get());
    return state_->records;
}

std::vector<std::string> Reader::messages() const {
    expect_open(state_.get());
    const std::lock_guard lock(state_->reading);
    return state_->messages.lines();
}

std::vector<uint64_t> Reader::chunk_starts() const {
    expect_open(state_.get());
    const State& s = *state_;
    if (!s.summary.compressed) return {};
    std::vector<uint64_t> starts;
    starts.reserve(s.units.size() + 1);
    for (const PointUnit& unit : s.units) starts.push_back(static_cast<uint64_t>(unit.first_point));
    if (starts.empty() || starts.front() != 0) starts.insert(starts.begin(), 0);
    return starts;
}

std::vector<PointRange> Reader::units() const {
    expect_open(state_.get());
    const State& s = *state_;
    const int64_t file_size = s.one_reader.file_size();
    std::vector<PointRange> ranges;
    ranges.reserve(s.units.size());
    for (const PointUnit& unit : s.units) {
        int64_t count = unit.point_count;
        // The last run of records may reach past the file's end, where a
        // header claims more than it holds: it ends with the last whole record.
        if (!s.summary.compressed && file_size >= 0 && unit.bytes_end > file_size && unit.point_count > 0) {
            const int64_t record_size = (unit.bytes_end - unit.start) / unit.point_count;
            if (record_size > 0) count = std::min(count, (file_size - unit.start) / record_size);
        }
        if (count <= 0) break;
        ranges.push_back({static_cast<uint64_t>(unit.first_point), static_cast<uint64_t>(count)});
    }
    return ranges;
}

namespace {

// A stream that cannot seek (a pipe) is read forward only: its reader
// stands at point `next` and is asked for `at`, before it, or for any point
// once its last read stopped inside a point (where the points ended).
Error cannot_go_back(int64_t next, int64_t at, bool between_points) {
    std::string text = "ERROR: cannot go back to point " + std::to_string(at) +
                       " of a stream that cannot seek (a pipe): ";
    if (!between_points) return Error(text + "its last read stopped at point " + std::to_string(next));
    return Error(text + "it reads on from point " + std::to_string(next) + " only");
}

}  // namespace

// The read of a range, of every point or of those a filter keeps: the
// units on every core where every point is kept, then the one reader.
struct Reader::Reading {
    static FilterCount run(Reader& reader, uint64_t first, uint64_t count, const PointBuffers& buffers,
                           const ReadControl& control, const PointFilter* filter, int64_t passed_before,
                           std::span<const SelectionArea> areas = {});
    static FilterCount run_and_reproject(Reader& self, uint64_t first, uint64_t count, const PointBuffers& buffers,
                                         const ReadControl& control, const PointFilter* filter,
                                         int64_t passed_before, std::span<const SelectionArea> areas = {});
};

void Reader::read(uint64_t first, uint64_t count, const PointBuffers& buffers, const ReadControl& control) {
    Reading::run_and_reproject(*this, first, count, buffers, control, nullptr, 0);
}

// The points stored, in another system where one was asked for; also those
// of a read that ended early.
FilterCount Reader::Reading::run_and_reproject(Reader& self, uint64_t first, uint64_t count,
                                               const PointBuffers& buffers, const ReadControl& control,
                                               const PointFilter* filter, int64_t passed_before,
                                               std::span<const SelectionArea> areas) {
    expect_open(self.state_.get());
    State& s = *self.state_;
    if (!s.reprojection) return run(self, first, count, buffers, control, filter, passed_before, areas);
    s.reprojection->apply(buffers, 0, s.threads, s.messages);  // refuses x without y before any read
    FilterCount counted;
    try {
        counted = run(self, first, count, buffers, control, filter, passed_before, areas);
    } catch (const IncompleteFileError& error) {
        const std::lock_guard lock(s.reading);
        s.reprojection->apply(buffers, static_cast<size_t>(error.points_read()), s.threads, s.messages);
        throw;
    }
    const std::lock_guard lock(s.reading);
    s.reprojection->apply(buffers, static_cast<size_t>(counted.kept), s.threads, s.messages);
    return counted;
}

Reader::Selected Reader::read(uint64_t first, uint64_t count, const PointBuffers& buffers,
                              const Selection& selection, uint64_t passed_before, const ReadControl& control) {
    expect_open(state_.get());
    if (selection.empty()) {
        Reading::run_and_reproject(*this, first, count, buffers, control, nullptr, 0);
        return {count, count};
    }
    const LasFileReader& one = state_->one_reader;
    const PointFilter filter(selection.tests(), one.header, one.point);
    if (const std::optional<std::string> refusal = filter.refusal()) throw Error(*refusal);
    // Only the phase of the every Nth point matters: any count beyond a
    // file's points is the same as its remainder.
    const auto before = static_cast<int64_t>(passed_before % static_cast<uint64_t>(filter.every()));
    const FilterCount done = Reading::run_and_reproject(*this, first, count, buffers, control, &filter, before,
                                          selection.tests().areas);
    return {static_cast<uint64_t>(done.kept), static_cast<uint64_t>(done.passed - before)};
}

FilterCount Reader::Reading::run(Reader& self, uint64_t first, uint64_t count, const PointBuffers& buffers,
                                 const ReadControl& control, const PointFilter* filter, int64_t passed_before,
                                 std::span<const SelectionArea> areas) {
    expect_open(self.state_.get());
    State& s = *self.state_;
    const std::lock_guard lock(s.reading);
    FilterCount counted;
    counted.passed = passed_before;
    const uint64_t total = self.point_count();
    if (first > total || count > total - first)
        throw std::out_of_range("tavrine: points " + std::to_string(first) + " to " + std::to_string(first + count) +
                                " asked of a file of " + std::to_string(total));
    s.columns->check(buffers, count);
    if (count == 0) return counted;
    if (control.stop.stop_requested()) throw Cancelled();
    if (control.progress) control.progress(0);
    const int64_t begin = static_cast<int64_t>(first);
    const int64_t end = static_cast<int64_t>(first + count);

    // Where the points a filter keeps land depends on every point before:
    // one reader reads them in order.
    int64_t at = filter != nullptr ? begin
                                   : read_range_in_parallel(s.unit_readers, s.units, s.one_reader, s.threads, begin,
                                                            end, *s.columns, buffers, control);
    if (at >= end) {
        counted.read = counted.kept = end - begin;
        return counted;
    }
    if (control.stop.stop_requested()) throw Cancelled();

    // The one reader goes on from there, as it would have read the range
    // alone. It stays put when it stands there already, its last read having
    // ended cleanly between two points: a read in blocks goes on reading, as
    // a stream that cannot seek (a pipe) needs, and as --threads 1 reads.
    LasFileReader& reader = s.one_reader;
    const size_t said_before = s.messages.lines().size();
    auto incomplete = [&](int64_t stored, const char* fallback) {
        std::string text = joined_lines(s.messages, said_before);
        return IncompleteFileError(text.empty() ? std::string(fallback) : text, static_cast<uint64_t>(stored));
    };
    // Between two points, every few thousand: the stop and the progress.
    // The reader stands cleanly between points while they are looked at.
    const int64_t stored_before = at - begin;
    auto look_up = [&](int64_t stored) {
        s.one_reader_between_points = true;
        if (control.stop.stop_requested()) throw Cancelled();
        if (control.progress) control.progress(static_cast<uint64_t>(stored));
        s.one_reader_between_points = false;
    };
    const bool between_points = s.one_reader_between_points;
    const ByteStreamIn* stream = reader.get_stream();
    if (stream != nullptr && !stream->can_seek()) {
        // Forward by reading the points before `at`; never back. A read
        // refused leaves the reader as it was.
        if (!between_points || at < reader.points_read) throw cannot_go_back(reader.points_read, at, between_points);
        s.one_reader_between_points = false;
        for (int64_t skipped = 0; reader.points_read < at; ++skipped) {
            if (skipped % kPointsBetweenLooks == 0) look_up(stored_before);
            if (!reader.read_point()) throw incomplete(0, "ERROR: the points end early");
        }
    } else {
        s.one_reader_between_points = false;
        if (!(between_points && reader.points_read == at) && !reader.seek(at))
            throw incomplete(at - begin, "ERROR: cannot seek to the point asked for");
    }
    if (filter == nullptr) {
        for (int64_t read = 0; at < end; ++at, ++read) {
            if (read % kPointsBetweenLooks == 0 && read > 0) look_up(at - begin);
            if (!reader.read_point()) throw incomplete(at - begin, "ERROR: the points end early");
            s.columns->store(reader.point, buffers, static_cast<size_t>(at - begin));
        }
        counted.read = counted.kept = end - begin;
    } else {
        // Runs that the index says no area holds are passed over: none of
        // their points is kept. Not on a pipe, which cannot seek.
        PointsOutside outside;
        if (!areas.empty() && (stream == nullptr || stream->can_seek())) {
            if (!s.index_looked_for) {
                s.index_looked_for = true;
                std::string warning;
                s.index = load_spatial_index(s.path, reader, warning);
                if (!warning.empty()) s.messages.line(warning);
            }
            if (s.index) outside = PointsOutside(*s.index, areas, reader.header);
        }
        for (int64_t read = 0; at < end; ++at, ++read) {
            if (read % kPointsBetweenLooks == 0 && read > 0) look_up(at - begin);
            if (!outside.empty()) {
                const int64_t inside = std::min(outside.next_inside(at), end);
                if (inside > at && (inside == reader.point_count || reader.seek(inside))) {
                    counted.read += inside - at;
                    at = inside;
                    if (at == end) break;
                }
            }
            if (!reader.read_point()) throw incomplete(counted.kept, "ERROR: the points end early");
            if (counted.take(*filter, reader.point)) {
                s.columns->store(reader.point, buffers, static_cast<size_t>(counted.kept - 1));
            }
        }
    }
    s.one_reader_between_points = true;
    return counted;
}

}  // namespace tavrine
