#include "parallel_range_read.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <vector>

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

int64_t read_range_in_parallel(UnitReaderPool& pool, std::span<const PointUnit> plan, const LasFileReader& reader,
                               size_t threads, int64_t first, int64_t end, const PointColumns& columns,
                               const PointBuffers& buffers, const ReadControl& control) {
    // The units that hold points of the range, as long as they follow each
    // other without a gap from `first` on.
    const auto begin = std::upper_bound(plan.begin(), plan.end(), first, [](int64_t point, const PointUnit& unit) {
        return point < unit.first_point + unit.point_count;
    });
    if (begin == plan.end() || begin->first_point > first) return first;
    auto stop = begin;
    int64_t covered = begin->first_point;
    while (stop != plan.end() && stop->first_point == covered && covered < end) {
        covered += stop->point_count;
        ++stop;
    }
    const std::span<const PointUnit> units(begin, stop);
    // One unit gains nothing from another thread.
    if (units.size() < 2 || threads < 2) return first;

    std::atomic<uint64_t> stored{0};
    // A unit read again by fewer threads, after memory ran out, counts once.
    // Each entry is written by the thread that reads its unit; a unit is
    // read again only once that thread has been joined.
    std::vector<char> counted(units.size(), 0);
    const size_t done = pool.read_in_any_order(
        reader, units, threads, control.stop, [&](size_t u, UnitPointReader& unit_reader, bool calling) {
            try {
                if (!read_unit(unit_reader, units[u], first, end, columns, buffers, control.stop))
                    return UnitRead::failed;
            } catch (const std::bad_alloc&) {
                return UnitRead::memory_refused;  // fewer threads, or the one reader, read this unit
            } catch (const std::exception&) {
                return UnitRead::failed;
            }
            if (counted[u] != 0) return UnitRead::read;
            counted[u] = 1;
            const int64_t unit_end = units[u].first_point + units[u].point_count;
            const auto points = static_cast<uint64_t>(std::min(end, unit_end) - std::max(first, units[u].first_point));
            const uint64_t so_far = stored.fetch_add(points, std::memory_order_relaxed) + points;
            if (calling && control.progress) control.progress(so_far);
            return UnitRead::read;
        });
    if (done < units.size()) return std::max(first, units[done].first_point);
    return std::min(end, covered);
}

}  // namespace tavrine
