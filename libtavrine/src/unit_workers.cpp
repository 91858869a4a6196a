#include "unit_workers.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <new>
#include <span>
#include <stop_token>
#include <system_error>
#include <thread>

namespace tavrine {

namespace {

// Points between two looks at a stop request inside a unit: well under a
// millisecond of decoding.
constexpr int64_t kPointsBetweenStopChecks = 4096;

// Reads the unit's points that lie in [first, end). A unit cut short by the
// range's end cannot check where its chunk ends, and need not: every point
// it stored was decoded from the unit's start, as the one reader decodes it.
// A stop requested ends the unit as failed.
bool read_unit(UnitPointReader& reader, const PointUnit& unit, int64_t first, int64_t end,
               const PointColumns& columns, const PointBuffers& buffers, const std::stop_token& stop) {
    const int64_t unit_end = unit.first_point + unit.point_count;
    const int64_t last = std::min(end, unit_end);
    int64_t index = unit.first_point;
    bool cut_short = false;
    const bool read = reader.read(unit, [&](const LasPoint& point) {
        if (index >= first) columns.store(point, buffers, static_cast<size_t>(index - first));
        ++index;
        if (index == last && last < unit_end) {
            cut_short = true;
            return false;
        }
        return (index - unit.first_point) % kPointsBetweenStopChecks != 0 || !stop.stop_requested();
    });
    return read || cut_short;
}

}  // namespace

UnitWorkers::UnitWorkers(std::string path, std::vector<PointUnit> units)
    : path_(std::move(path)), units_(std::move(units)) {}

UnitWorkers::~UnitWorkers() = default;

size_t UnitWorkers::open_readers(const LasFileReader& reader, size_t wanted) {
    while (readers_.size() < wanted) {
        try {
            auto unit_reader = std::make_unique<UnitPointReader>();
            if (!unit_reader->open(path_.c_str(), reader)) break;
            readers_.push_back(std::move(unit_reader));
        } catch (const std::bad_alloc&) {
            break;
        }
    }
    return std::min(wanted, readers_.size());
}

int64_t UnitWorkers::read(const LasFileReader& reader, size_t threads, int64_t first, int64_t end,
                          const PointColumns& columns, const PointBuffers& buffers, const ReadControl& control) {
    // The units that hold points of the range, as long as they follow each
    // other without a gap from `first` on.
    const auto begin = std::upper_bound(units_.begin(), units_.end(), first, [](int64_t point, const PointUnit& unit) {
        return point < unit.first_point + unit.point_count;
    });
    if (begin == units_.end() || begin->first_point > first) return first;
    auto stop = begin;
    int64_t covered = begin->first_point;
    while (stop != units_.end() && stop->first_point == covered && covered < end) {
        covered += stop->point_count;
        ++stop;
    }
    const std::span<const PointUnit> units(begin, stop);
    // One unit gains nothing from another thread.
    if (units.size() < 2 || threads < 2) return first;
    const size_t workers = open_readers(reader, std::min(threads, units.size()));
    if (workers < 2) return first;

    // A unit that fails makes every later one useless: the one reader reads
    // on from there. A stop, or what the caller's progress throws, ends
    // every thread at its next unit.
    constexpr size_t kNone = std::numeric_limits<size_t>::max();
    std::atomic<size_t> next{0};
    std::atomic<size_t> first_failed{kNone};
    std::atomic<uint64_t> stored{0};
    std::atomic<bool> halted{false};
    std::exception_ptr progress_error;  // set on the calling thread only
    std::vector<char> done(units.size(), 0);  // each entry written by the one worker that took the unit
    auto work = [&](UnitPointReader& unit_reader, bool calling) {
        for (;;) {
            if (halted.load(std::memory_order_relaxed) || control.stop.stop_requested()) return;
            const size_t u = next.fetch_add(1, std::memory_order_relaxed);
            if (u >= units.size() || u > first_failed.load(std::memory_order_relaxed)) return;
            bool ok = false;
            try {
                ok = read_unit(unit_reader, units[u], first, end, columns, buffers, control.stop);
            } catch (const std::exception&) {
                ok = false;  // memory that ran out: the one reader does this unit
            }
            done[u] = ok ? 1 : 0;
            if (!ok) {
                size_t failed = first_failed.load(std::memory_order_relaxed);
                while (u < failed && !first_failed.compare_exchange_weak(failed, u, std::memory_order_relaxed)) {
                }
                continue;
            }
            const int64_t unit_end = units[u].first_point + units[u].point_count;
            const auto points = static_cast<uint64_t>(std::min(end, unit_end) - std::max(first, units[u].first_point));
            const uint64_t so_far = stored.fetch_add(points, std::memory_order_relaxed) + points;
            if (calling && control.progress) {
                try {
                    control.progress(so_far);
                } catch (...) {
                    progress_error = std::current_exception();
                    halted.store(true, std::memory_order_relaxed);
                    return;
                }
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (size_t w = 1; w < workers; ++w) {
            // A thread the system refuses is done without.
            try {
                helpers.emplace_back(work, std::ref(*readers_[w]), false);
            } catch (const std::system_error&) {
                break;
            }
        }
        work(*readers_[0], true);
    }  // the helpers are joined here: what they stored is visible from now on
    if (progress_error) std::rethrow_exception(progress_error);

    for (size_t u = 0; u < units.size(); ++u)
        if (!done[u]) return std::max(first, units[u].first_point);
    return std::min(end, covered);
}

}  // namespace tavrine
