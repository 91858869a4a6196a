#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lasread/las_file_reader.h"
#include "lasread/point_unit_plan.h"
#include "lasread/unit_point_reader.h"
#include "point_columns.h"
#include "tavrine/columns.h"
#include "tavrine/reader.h"

namespace tavrine {

// Reads the units of one file on several threads, each unit into its own
// slice of the caller's arrays, so that no unit waits for another.
class UnitWorkers {
public:
    // `path` names the file `reader` has open; `units` is its unit plan.
    UnitWorkers(std::string path, std::vector<PointUnit> units);
    UnitWorkers(const UnitWorkers&) = delete;
    UnitWorkers& operator=(const UnitWorkers&) = delete;
    ~UnitWorkers();

    // Reads the points [first, end) of the units that cover them on up to
    // `threads` threads, the calling one among them, and stores each at
    // position (index - first). Returns the point from which `reader` must
    // read on for the arrays to hold exactly what it would have stored: the
    // first point of the first unit that did not read as it would, else where
    // the units stop (`end` when they cover the range, `first` when no two
    // units lie in it). `reader` is only looked at, on the calling thread.
    // A stop requested through `control` ends the threads at their next
    // unit, or within a unit, whose points then count as not read; the
    // calling thread calls its progress after each unit it reads, and what
    // that throws is rethrown once every thread has stopped.
    int64_t read(const LasFileReader& reader, size_t threads, int64_t first, int64_t end,
                 const PointColumns& columns, const PointBuffers& buffers, const ReadControl& control);

private:
    // Opens unit readers up to `wanted`; fewer when the system runs out of
    // file descriptors or memory. Returns how many are open.
    size_t open_readers(const LasFileReader& reader, size_t wanted);

    std::string path_;
    std::vector<PointUnit> units_;
    std::vector<std::unique_ptr<UnitPointReader>> readers_;  // one per thread, kept from read to read
};

}  // namespace tavrine
