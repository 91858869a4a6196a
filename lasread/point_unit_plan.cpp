#include "lasread/point_unit_plan.h"

#include <algorithm>

#include "decode/point_item_reader.h"

namespace tavrine {

namespace {

// Only the records that lie inside the file get units: a header may claim
// 10^12 points for a file of a few hundred bytes, and a unit per claimed run
// would take all memory before a single point is read. From the end of the
// last unit on, the one reader meets the end of the data and says so.
std::vector<PointUnit> plan_runs(const PointItemReader& items, int64_t point_count, int64_t record_size,
                                 int64_t run_points, int64_t file_size) {
    std::vector<PointUnit> units;
    if (record_size <= 0 || run_points <= 0 || file_size < items.data_start()) return units;
    const int64_t backed = std::min(point_count, (file_size - items.data_start()) / record_size);
    for (int64_t first = 0; first < backed; first += run_points) {
        PointUnit unit;
        unit.first_point = first;
        unit.point_count = std::min(run_points, point_count - first);
        unit.start = items.data_start() + first * record_size;
        unit.bytes_end = unit.start + unit.point_count * record_size;
        units.push_back(unit);
    }
    return units;
}

std::vector<PointUnit> plan_chunks(const PointItemReader& items, int64_t point_count, int64_t max_unit_points) {
    std::vector<PointUnit> units;
    units.reserve(items.listed_chunk_count());
    enum class End { with_the_table, at_the_last_point, unusable } end = End::with_the_table;
    items.visit_listed_chunks([&](const ChunkExtent& chunk) {
        const int64_t first = static_cast<int64_t>(chunk.first_point);
        if (first >= point_count) {
            end = End::at_the_last_point;
            return false;
        }
        // An empty chunk starts the next one wherever the decoder stands; an
        // oversized one would hold too much text at once. Either way the whole
        // file is left to the one reader, whose seeks assume neither.
        if (chunk.point_count == 0 || chunk.point_count > static_cast<uint64_t>(max_unit_points)) {
            end = End::unusable;
            return false;
        }
        PointUnit unit;
        unit.first_point = first;
        unit.point_count = std::min<int64_t>(static_cast<int64_t>(chunk.point_count), point_count - first);
        unit.start = chunk.start;
        const bool last_points = first + unit.point_count == point_count;
        unit.end = last_points ? -1 : chunk.next_start;
        unit.bytes_end = chunk.next_start;
        units.push_back(unit);
        if (last_points) end = End::at_the_last_point;
        return !last_points;
    });
    if (end == End::unusable) return {};
    // The table lists fewer points than the file announces. The chunks after
    // it are found by reading on from the last listed one, so that one goes
    // to the one reader too.
    if (end == End::with_the_table && !units.empty()) units.pop_back();
    return units;
}

}  // namespace

std::vector<PointUnit> plan_point_units(const LasFileReader& reader, int64_t run_points, int64_t max_unit_points) {
    const PointItemReader* items = reader.item_reader();
    if (items == nullptr || reader.point_count <= 0) return {};
    ByteStreamIn* stream = reader.get_stream();
    if (stream == nullptr || !stream->can_seek()) return {};
    const bool compressed = reader.header.compression && reader.header.compression->compressor != 0;
    if (!compressed)
        return plan_runs(*items, reader.point_count, reader.point.point_size, run_points, reader.file_size());
    return plan_chunks(*items, reader.point_count, max_unit_points);
}

std::vector<size_t> unit_batch_starts(std::span<const PointUnit> units, int64_t most_points, size_t threads) {
    constexpr int64_t kBatchesPerThread = 4;
    int64_t total = 0;
    for (const PointUnit& unit : units) total += unit.point_count;
    const int64_t shares = static_cast<int64_t>(std::max<size_t>(threads, 1)) * kBatchesPerThread;
    const int64_t batch_points = std::max<int64_t>(std::min(most_points, total / shares), 1);
    std::vector<size_t> starts;
    int64_t points = 0;
    for (size_t u = 0; u < units.size(); ++u) {
        if (starts.empty() || points + units[u].point_count > batch_points) {
            starts.push_back(u);
            points = 0;
        }
        points += units[u].point_count;
    }
    starts.push_back(units.size());
    return starts;
}

int64_t batch_bytes_end(std::span<const PointUnit> units) {
    int64_t end = -1;
    for (const PointUnit& unit : units) {
        if (unit.bytes_end < 0) return -1;
        end = std::max(end, unit.bytes_end);
    }
    return end;
}

}  // namespace tavrine
