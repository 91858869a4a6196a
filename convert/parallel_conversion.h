#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "lasread/las_file_reader.h"
#include "lasread/point_filter.h"
#include "lasread/spatial_index.h"
#include "lasread/unit_reader_pool.h"
#include "textwrite/text_buffer.h"
#include "textwrite/text_point_writer.h"

namespace tavrine {

// The text of one batch of units in flight: that of its first `units`
// units, which were read whole.
struct UnitText {
    TextBuffer text;
    size_t units = 0;
    int64_t points = 0;  // read, of those units
    int64_t passed = 0;  // of them, those the filter passed, which the text holds
    // Where each passed point's line ends in the text, when only every Nth
    // of them is kept: which ones depends on the units before.
    std::vector<size_t> line_ends;
    bool complete = false;        // every unit of the batch
    bool memory_refused = false;  // not complete for want of memory
};

// A worker's writer, held as itself: the call for each point goes straight
// to it, not through the writer's table of virtual functions.
// Cache-line aligned for the reason its reader is (lasread/unit_point_reader.h):
// a writer's counters change with every point its own thread formats.
struct alignas(64) UnitWriter {
    TextPointWriter writer;
};

// What the workers use, kept from one file to the next: a batch of
// thousands of tiles would otherwise build the workers' decoders and take
// fresh megabytes for the units' text from the system (and fault them in)
// for every file. The text buffers hold at most what the largest file's
// units in flight took.
struct ParallelWorkspace {
    UnitReaderPool readers;
    std::vector<std::unique_ptr<UnitWriter>> writers;  // one per reader at work, formatting like the file's
    std::vector<UnitText> in_flight;

    // Gives all of it back, for when memory ran out.
    void release() {
        in_flight.clear();
        in_flight.shrink_to_fit();
        writers.clear();
        writers.shrink_to_fit();
        readers.release();
    }
};

struct ParallelOutcome {
    int64_t points_written = 0;  // read by the units, from the first point on
    FilterCount count;           // of those points, with a filter
    bool write_failed = false;   // the writer refused a unit's text
    bool reader_lost = false;    // the reader could not be put after them
    bool cancelled = false;      // a stop was requested; the output is unfinished
};

// Converts the points of `reader`, open with no point read yet, into
// `writer` (open), unit by unit on up to `threads` workers, each reading the
// file `reader` has open on a stream of its own, the text written in file
// order. It stops at the first unit that cannot be done on
// its own and leaves `reader` at that unit's first point, so that reading on
// with it writes exactly what one reader from the start would have written,
// messages included. With fewer than two threads, a file of fewer than
// `min_parallel_points` points, or a file of fewer than two units, it does
// nothing. `progress` hears the number of points written so far. A stop
// requested through `stop` ends it after the unit being written. With a
// `filter`, only the points it keeps are written, each numbered by its
// place in the file, and the outcome's count says how many passed and were
// kept, for the one reader to count on from. A unit that lies wholly in
// `outside` (points an index says no area of the filter holds) is not read.
struct UnitSizes {
    int64_t run_points;       // records per unit of an uncompressed file
    int64_t max_unit_points;  // larger chunks go to the one reader
    int64_t min_parallel_points = 0;  // smaller files go to the one reader
    // The text of all units in flight together, by the writer's estimate of
    // a line: it takes fewer workers, and a unit that two cannot share goes
    // to the one reader, so that long lines on many threads stay in memory.
    int64_t text_in_flight_bytes = int64_t{20} << 20;
};

ParallelOutcome convert_in_parallel(LasFileReader& reader, TextPointWriter& writer,
                                    size_t threads, UnitSizes sizes, ParallelWorkspace& workspace,
                                    const std::function<void(int64_t)>& progress, std::stop_token stop = {},
                                    const PointFilter* filter = nullptr, const PointsOutside* outside = nullptr);

// The points of `reader` (open, no point read yet) that `filter` keeps,
// counted unit by unit on up to `threads` of the workspace's readers in any
// order: the every Nth of the points that pass depends only on how many
// passed. None when the units do not cover every point the header counts or
// one of them does not read whole (a damaged or cut file, which one reader
// must count in order), with fewer than two threads or a file too small for
// them, and when a stop comes. The workspace's readers are left closed.
std::optional<int64_t> count_kept_in_parallel(const LasFileReader& reader, const PointFilter& filter, size_t threads,
                                              UnitSizes sizes, ParallelWorkspace& workspace,
                                              std::stop_token stop = {}, const PointsOutside* outside = nullptr);

}  // namespace tavrine
