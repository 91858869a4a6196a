#include "convert/parallel_conversion.h"

#include <algorithm>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "convert/ordered_pipeline.h"
#include "lasread/point_unit_plan.h"
#include "lasread/unit_point_reader.h"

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

// What one pass of the workers over the units from `first` on came to.
struct Pass {
    size_t accepted = 0;          // units written, from `first` on
    size_t workers = 0;           // that took part
    bool memory_refused = false;  // a worker's memory ran out: try again with fewer
};

// Converts units[first...] on up to `threads` workers until one cannot be
// done on its own, is refused by the writer, or a stop comes. Memory that
// runs out on the way (a worker's decoders, a unit's text, the slots, a
// thread) ends the pass at the unit it hit, with everything before written.
Pass run_pass(std::span<const PointUnit> units, size_t threads, size_t affordable_slots, const char* path,
              LasFileReader& reader, TextPointWriter& writer, size_t line_bytes, ParallelWorkspace& workspace,
              const std::function<void(int64_t)>& progress, std::stop_token& stop, ParallelOutcome& outcome) {
    Pass pass;
    // Everything the workers read of `reader` and `writer` is copied here,
    // before any of them starts.
    std::vector<std::unique_ptr<UnitWorker>>& workers = workspace.workers;
    size_t worker_count = 0;
    while (worker_count < std::min({threads, units.size(), affordable_slots})) {
        // Memory or file descriptors that run out for another worker mean
        // fewer workers: the file still converts, down to the one reader alone.
        try {
            if (worker_count == workers.size()) workers.push_back(std::make_unique<UnitWorker>());
            UnitWorker& worker = *workers[worker_count];
            if (!worker.reader.open(path, reader)) {
                worker.reader.close();
                break;
            }
            worker.writer.format_like(writer);
            ++worker_count;
        } catch (const std::bad_alloc&) {
            break;
        }
    }
    pass.workers = worker_count;
    if (worker_count == 0) return pass;
    // The workers keep their decoders for the next file, but not this file
    // open, however the run ends.
    struct FileCloser {
        std::span<const std::unique_ptr<UnitWorker>> workers;
        ~FileCloser() {
            for (const auto& worker : workers) worker->reader.close();
        }
    } closer{{workers.data(), worker_count}};

    std::vector<UnitText>& slots = workspace.in_flight;
    try {
        slots.resize(std::min(worker_count * kSlotsPerWorker, affordable_slots));
    } catch (const std::bad_alloc&) {
        pass.memory_refused = true;
        return pass;
    }
    try {
        run_ordered(
            units.size(), worker_count, slots,
            [&](size_t index, UnitText& slot, size_t w) {
                UnitWorker& worker = *workers[w];
                const PointUnit& unit = units[index];
                slot.memory_refused = false;
                try {
                    // One allocation for the unit's text: growing it step by
                    // step faults in and copies every size on the way. The
                    // reservation is address space only; its pages are
                    // touched as the text comes.
                    const size_t expected = static_cast<size_t>(unit.point_count) * line_bytes;
                    if (slot.text.capacity() < expected) {
                        slot.text.reserve(std::min(expected, kLargestUnitReservation));
                    }
                    worker.writer.format_into(slot.text, unit.first_point);
                    // A stop cuts the unit short, so that a cancelled run
                    // does not wait for a large chunk in flight.
                    uint32_t taken = 0;
                    slot.complete = worker.reader.read(unit, [&](const LasPoint& point) {
                        worker.writer.write_point(point);
                        return ++taken % kPointsBetweenStopChecks != 0 || !stop.stop_requested();
                    });
                    worker.writer.finish_formatting();
                } catch (const std::bad_alloc&) {
                    // The decoders set up their models on the first point,
                    // and the text grows: either may find no memory. The
                    // unit is left to fewer workers, or to the one reader.
                    slot.complete = false;
                    slot.memory_refused = true;
                }
                slot.points = unit.point_count;
            },
            [&](size_t, UnitText& slot) {
                if (stop.stop_requested()) {
                    outcome.cancelled = true;
                    return false;
                }
                if (!slot.complete) {
                    pass.memory_refused = slot.memory_refused;
                    return false;
                }
                if (!writer.write_formatted(slot.text.text(), slot.points)) {
                    outcome.write_failed = true;
                    return false;
                }
                ++pass.accepted;
                outcome.points_written += slot.points;
                progress(outcome.points_written);
                return true;
            });
    } catch (const std::bad_alloc&) {
        // The pipeline's own bookkeeping, or a thread: what was written stays.
        pass.memory_refused = true;
    }
    return pass;
}

}  // namespace

ParallelOutcome convert_in_parallel(const char* path, LasFileReader& reader, TextPointWriter& writer,
                                    size_t threads, UnitSizes sizes, ParallelWorkspace& workspace,
                                    const std::function<void(int64_t)>& progress, std::stop_token stop) {
    ParallelOutcome outcome;
    if (threads < 2 || reader.points_read != 0 || reader.point_count < sizes.min_parallel_points) return outcome;
    if (!writer.writes_points_silently(reader.point)) return outcome;
    // Two units' text must fit the budget; larger units go to the one reader.
    const size_t line_bytes = writer.line_bytes_estimate();
    const auto budget = static_cast<size_t>(std::max<int64_t>(sizes.text_in_flight_bytes, 0));
    const auto points_in_budget = static_cast<int64_t>(budget / kFewestSlots / line_bytes);
    const std::vector<PointUnit> units =
        plan_point_units(reader, std::max<int64_t>(std::min(points_in_budget, sizes.run_points), 1),
                         std::min(sizes.max_unit_points, points_in_budget));
    // One unit gains nothing from another thread, and a batch of small
    // tiles would pay for the worker's streams and buffers on every file.
    if (units.size() < 2) return outcome;
    int64_t largest_unit = 0;
    for (const PointUnit& unit : units) largest_unit = std::max(largest_unit, unit.point_count);
    const size_t affordable_slots =
        std::max(kFewestSlots, budget / std::max<size_t>(static_cast<size_t>(largest_unit) * line_bytes, 1));

    // Memory that runs out halves the workers for the units not yet written,
    // down to none: the one reader then reads on, as --threads 1 would have.
    size_t written = 0;
    for (size_t workers = threads; workers > 0 && written < units.size();) {
        const Pass pass = run_pass(std::span(units).subspan(written), workers, affordable_slots, path, reader,
                                   writer, line_bytes, workspace, progress, stop, outcome);
        written += pass.accepted;
        if (outcome.write_failed || outcome.cancelled) return outcome;
        if (!pass.memory_refused) break;
        workspace.release();
        workers = pass.workers / 2;
    }
    // The one reader may need all the memory there is: a worker's decoders
    // and buffers kept for the next file would be in its way. (Left only
    // where a unit did not read as the one reader would, or no thread started.)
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

}  // namespace tavrine
