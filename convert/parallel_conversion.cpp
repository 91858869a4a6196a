#include "convert/parallel_conversion.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "convert/ordered_pipeline.h"
#include "lasread/point_unit_plan.h"
#include "lasread/unit_reader_pool.h"

namespace tavrine {

namespace {

// Units in flight per worker: one being formatted, one waiting to be written.
constexpr size_t kSlotsPerWorker = 2;
// One unit formatted, one written: fewer leaves nothing to share.
constexpr size_t kFewestSlots = 2;
constexpr size_t kLargestUnitReservation = size_t{16} << 20;
// A few milliseconds of points at most between two looks at a stop request.
constexpr uint32_t kPointsBetweenStopChecks = 4096;

}  // namespace

namespace {

// Keeps in the slot's text only the lines of the passed points the filter
// keeps, `passed_before` points having passed in the units before; answers
// how many. The lines move towards the front, so the text is written at once.
int64_t keep_every_nth(UnitText& slot, const PointFilter& filter, int64_t passed_before) {
    char* text = slot.text.data();
    size_t to = 0;
    size_t line_start = 0;
    int64_t kept = 0;
    for (size_t j = 0; j < slot.line_ends.size(); ++j) {
        const size_t line_end = slot.line_ends[j];
        if (filter.keeps_passed(passed_before + static_cast<int64_t>(j))) {
            if (to != line_start) std::memmove(text + to, text + line_start, line_end - line_start);
            to += line_end - line_start;
            ++kept;
        }
        line_start = line_end;
    }
    slot.text.set_size(to);
    return kept;
}

// Converts units[...] with one worker per reader (each with a writer that
// formats like `writer`) until a unit cannot be done on its own, is refused
// by the writer, or a stop comes. Memory that runs out on the way (a
// worker's writer or decoders, a unit's text, the slots, a thread) ends the
// pass at the unit it hit, with everything before written, and gives back
// the slots and writers, for fewer workers to go on with.
UnitPass run_pass(std::span<const PointUnit> units, int64_t batch_points, UnitReaderPool::Readers readers,
                  size_t affordable_slots, TextPointWriter& writer, size_t line_bytes, ParallelWorkspace& workspace,
                  const std::function<void(int64_t)>& progress, std::stop_token& stop, ParallelOutcome& outcome,
                  const PointFilter* filter, const PointsOutside* outside) {
    UnitPass pass;
    auto give_back = [&] {
        pass.memory_refused = true;
        workspace.in_flight.clear();
        workspace.in_flight.shrink_to_fit();
        workspace.writers.clear();
        workspace.writers.shrink_to_fit();
    };
    // Everything the workers read of `writer` is copied here, before any of
    // them starts. A writer that finds no memory means fewer workers.
    std::vector<std::unique_ptr<UnitWriter>>& writers = workspace.writers;
    size_t worker_count = 0;
    for (; worker_count < readers.size(); ++worker_count) {
        try {
            if (worker_count == writers.size()) writers.push_back(std::make_unique<UnitWriter>());
            writers[worker_count]->writer.format_like(writer);
        } catch (const std::bad_alloc&) {
            break;
        }
    }
    if (worker_count == 0) return pass;

    std::vector<UnitText>& slots = workspace.in_flight;
    try {
        slots.resize(std::min(worker_count * kSlotsPerWorker, affordable_slots));
    } catch (const std::bad_alloc&) {
        give_back();
        return pass;
    }
    std::vector<size_t> batch_starts;
    try {
        batch_starts = unit_batch_starts(units, batch_points, worker_count);
    } catch (const std::bad_alloc&) {
        give_back();
        return pass;
    }
    bool unit_memory_refused = false;
    try {
        run_ordered(
            batch_starts.size() - 1, worker_count, slots,
            [&](size_t batch, UnitText& slot, size_t w) {
                UnitPointReader& reader = *readers[w];
                UnitWriter& worker = *writers[w];
                const std::span<const PointUnit> batch_units =
                    units.subspan(batch_starts[batch], batch_starts[batch + 1] - batch_starts[batch]);
                slot.units = 0;
                slot.points = 0;
                slot.passed = 0;
                slot.line_ends.clear();
                slot.memory_refused = false;
                // What the units read whole have put in the slot.
                size_t text_done = 0;
                int64_t passed_done = 0;
                try {
                    // One allocation for the batch's text: growing it step by
                    // step faults in and copies every size on the way. The
                    // reservation is address space only; its pages are
                    // touched as the text comes.
                    int64_t batch_point_count = 0;
                    for (const PointUnit& unit : batch_units) batch_point_count += unit.point_count;
                    const size_t expected = static_cast<size_t>(batch_point_count) * line_bytes;
                    if (slot.text.capacity() < expected) {
                        slot.text.reserve(std::min(expected, kLargestUnitReservation));
                    }
                    worker.writer.format_into(slot.text, batch_units.front().first_point);
                    reader.read_ahead_to(batch_bytes_end(batch_units));
                    for (const PointUnit& unit : batch_units) {
                        // A stop cuts the unit short, so that a cancelled run
                        // does not wait for a large chunk in flight.
                        uint32_t taken = 0;
                        bool whole = false;
                        if (outside != nullptr &&
                            outside->covers(unit.first_point, unit.first_point + unit.point_count)) {
                            whole = true;  // no point of it can pass
                        } else if (filter == nullptr) {
                            whole = reader.read(unit, [&](const LasPoint& point) {
                                worker.writer.write_point(point);
                                return ++taken % kPointsBetweenStopChecks != 0 || !stop.stop_requested();
                            });
                        } else {
                            const bool every_nth = filter->every() > 1;
                            int64_t index = unit.first_point;
                            whole = reader.read(unit, [&](const LasPoint& point) {
                                if (filter->passes(point)) {
                                    worker.writer.write_point_at(point, index);
                                    ++slot.passed;
                                    if (every_nth) slot.line_ends.push_back(worker.writer.formatted_size());
                                }
                                ++index;
                                return ++taken % kPointsBetweenStopChecks != 0 || !stop.stop_requested();
                            });
                        }
                        if (!whole) break;
                        ++slot.units;
                        slot.points += unit.point_count;
                        text_done = worker.writer.formatted_size();
                        passed_done = slot.passed;
                    }
                    worker.writer.finish_formatting();
                } catch (const std::bad_alloc&) {
                    // The decoders set up their models on the first point,
                    // and the text grows: either may find no memory. The
                    // unit is left to fewer workers, or to the one reader.
                    worker.writer.finish_formatting();
                    slot.memory_refused = true;
                }
                // A unit that did not read whole leaves nothing behind.
                slot.text.set_size(text_done);
                slot.passed = passed_done;
                if (slot.line_ends.size() > static_cast<size_t>(passed_done)) {
                    slot.line_ends.resize(static_cast<size_t>(passed_done));
                }
                slot.complete = slot.units == batch_units.size();
            },
            [&](size_t, UnitText& slot) {
                if (stop.stop_requested()) {
                    outcome.cancelled = true;
                    return false;
                }
                // The units read whole before one that was not are written:
                // the one reader goes on from the first unit not done.
                if (slot.units > 0) {
                    int64_t kept = filter != nullptr ? slot.passed : slot.points;
                    if (filter != nullptr && filter->every() > 1) {
                        kept = keep_every_nth(slot, *filter, outcome.count.passed);
                    }
                    if (!writer.write_formatted(slot.text.text(), kept)) {
                        outcome.write_failed = true;
                        return false;
                    }
                    pass.done += slot.units;
                    outcome.points_written += slot.points;
                    outcome.count.read += slot.points;
                    outcome.count.passed += slot.passed;
                    outcome.count.kept += kept;
                    progress(outcome.points_written);
                }
                if (!slot.complete) {
                    unit_memory_refused = slot.memory_refused;
                    return false;
                }
                return true;
            });
    } catch (const std::bad_alloc&) {
        // The pipeline's own bookkeeping, or a thread: what was written stays.
        unit_memory_refused = true;
    }
    if (unit_memory_refused) give_back();
    return pass;
}

}  // namespace

ParallelOutcome convert_in_parallel(LasFileReader& reader, TextPointWriter& writer,
                                    size_t threads, UnitSizes sizes, ParallelWorkspace& workspace,
                                    const std::function<void(int64_t)>& progress, std::stop_token stop,
                                    const PointFilter* filter, const PointsOutside* outside) {
    ParallelOutcome outcome;
    if (threads < 2 || reader.points_read != 0 || reader.point_count < sizes.min_parallel_points) return outcome;
    if (!writer.writes_points_silently(reader.point)) return outcome;
    // Two units' text must fit the budget; larger units go to the one reader.
    const size_t line_bytes = writer.line_bytes_estimate();
    const auto budget = static_cast<size_t>(std::max<int64_t>(sizes.text_in_flight_bytes, 0));
    const auto points_in_budget = static_cast<int64_t>(budget / kFewestSlots / line_bytes);
    const int64_t run_points = std::max<int64_t>(std::min(points_in_budget, sizes.run_points), 1);
    const std::vector<PointUnit> units =
        plan_point_units(reader, run_points, std::min(sizes.max_unit_points, points_in_budget));
    // Units smaller than a run are handed out together, as many as a run
    // holds: the same text in flight at most, whatever their size.
    const size_t batches = unit_batch_starts(units, run_points, threads).size() - 1;
    // One batch gains nothing from another thread, and a batch of small
    // tiles would pay for the worker's streams and buffers on every file.
    if (batches < 2) return outcome;
    // A pass with fewer workers makes larger batches, up to a run.
    int64_t largest_batch = run_points;
    for (const PointUnit& unit : units) largest_batch = std::max(largest_batch, unit.point_count);
    const size_t affordable_slots =
        std::max(kFewestSlots, budget / std::max<size_t>(static_cast<size_t>(largest_batch) * line_bytes, 1));

    // Memory that runs out halves the workers for the units not yet written,
    // down to none: the one reader then reads on, as --threads 1 would have.
    // The workers keep their decoders for the next file, but not this file
    // open, however the run ends.
    struct FileCloser {
        UnitReaderPool& readers;
        ~FileCloser() { readers.close(); }
    } closer{workspace.readers};
    // No more workers than batches: one without a batch would only cost its
    // stream, its decoders and its thread.
    const size_t written = workspace.readers.read(
        reader, units, std::min({threads, affordable_slots, batches}), 1,
        [&](std::span<const PointUnit> left, UnitReaderPool::Readers readers) {
            return run_pass(left, run_points, readers, affordable_slots, writer, line_bytes, workspace, progress,
                            stop, outcome, filter, outside);
        });
    if (outcome.write_failed || outcome.cancelled) return outcome;
    // The one reader may need all the memory there is: the workers' writers
    // and text kept for the next file would be in its way, as their readers
    // would. (Left only where a unit did not read as the one reader would,
    // or no thread started.)
    if (written < units.size()) workspace.release();
    if (written == 0) return outcome;
    // The one reader goes on from the first unit not written: one that did
    // not read as the one reader would, or one that no thread could take.
    const int64_t resume_at = written < units.size() ? units[written].first_point
                                                     : units.back().first_point + units.back().point_count;
    if (resume_at > 0 && resume_at < reader.point_count) outcome.reader_lost = !reader.seek(resume_at);
    if (resume_at >= reader.point_count) reader.points_read = reader.point_count;
    return outcome;
}

std::optional<int64_t> count_kept_in_parallel(const LasFileReader& reader, const PointFilter& filter, size_t threads,
                                              UnitSizes sizes, ParallelWorkspace& workspace, std::stop_token stop,
                                              const PointsOutside* outside) {
    if (threads < 2 || reader.points_read != 0 || reader.point_count < sizes.min_parallel_points) return std::nullopt;
    const std::vector<PointUnit> units = plan_point_units(reader, std::max<int64_t>(sizes.run_points, 1),
                                                          sizes.max_unit_points);
    if (units.size() < 2) return std::nullopt;
    const PointUnit& last = units.back();
    if (last.first_point + last.point_count != reader.point_count) return std::nullopt;

    struct FileCloser {
        UnitReaderPool& readers;
        ~FileCloser() { readers.close(); }
    } closer{workspace.readers};
    std::atomic<int64_t> passed{0};
    const size_t done = workspace.readers.read_in_any_order(
        reader, units, threads, stop, [&](size_t index, UnitPointReader& unit_reader, bool) {
            const PointUnit& unit = units[index];
            if (outside != nullptr && outside->covers(unit.first_point, unit.first_point + unit.point_count)) {
                return UnitRead::read;
            }
            int64_t passed_here = 0;
            uint32_t taken = 0;
            bool read = false;
            try {
                read = unit_reader.read(units[index], [&](const LasPoint& point) {
                    passed_here += filter.passes(point) ? 1 : 0;
                    return ++taken % kPointsBetweenStopChecks != 0 || !stop.stop_requested();
                });
            } catch (const std::bad_alloc&) {
                return UnitRead::memory_refused;
            }
            if (!read) return UnitRead::failed;
            passed.fetch_add(passed_here, std::memory_order_relaxed);
            return UnitRead::read;
        });
    if (done < units.size() || stop.stop_requested()) return std::nullopt;
    const int64_t every = filter.every();
    const int64_t all_passed = passed.load(std::memory_order_relaxed);
    return all_passed / every + (all_passed % every != 0 ? 1 : 0);
}

}  // namespace tavrine
