#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "lasread/las_file_reader.h"

namespace tavrine {

// Consecutive points that a reader of its own can deliver exactly as the one
// reader going through the whole file would: the points of one listed chunk
// of a KVR file, or a run of records of an uncompressed file.
struct PointUnit {
    int64_t first_point = 0;
    int64_t point_count = 0;
    int64_t start = 0;  // byte position of the first point
    // Where reading the unit must leave the stream for the next unit to start
    // exactly where one reader would; -1 when nothing follows or nothing to check.
    int64_t end = -1;
    // Where the unit's bytes end, when known: its reader need not read on.
    int64_t bytes_end = -1;
};

// The units of an open file, in file order, from its first point on. They
// may stop short of the file's point count: from the point after the last
// unit on (or from the first point, when there is none), only the one reader
// knows how the file goes on. Units hold at most `max_unit_points` points;
// runs of an uncompressed file hold `run_points`.
std::vector<PointUnit> plan_point_units(const LasFileReader& reader, int64_t run_points, int64_t max_unit_points);

// Consecutive units that one worker takes together, so that handing a unit
// over (a wake-up, a read from the system) costs about what a run of points
// does, however small the units: a file of one-point chunks would otherwise
// cost more with every thread added. A batch holds at most `most_points`
// points (or one unit of more), and fewer where that leaves each of
// `threads` about four batches, so that the last ones still share out.
// Answers where each batch starts in `units`, then units.size(): batch b is
// [starts[b], starts[b + 1]).
std::vector<size_t> unit_batch_starts(std::span<const PointUnit> units, int64_t most_points, size_t threads);

// Where the bytes of `units` end, for reading them one after another with
// no read past the last: -1 when one of them does not say.
int64_t batch_bytes_end(std::span<const PointUnit> units);

}  // namespace tavrine
