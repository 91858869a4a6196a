#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "lasread/las_file_reader.h"
#include "lasread/point_unit_plan.h"
#include "lasread/unit_reader_pool.h"
#include "point_columns.h"
#include "tavrine/columns.h"
#include "tavrine/reader.h"

namespace tavrine {

// Reads the points [first, end) of the units of `units` (the file's plan)
// that cover them, on up to `threads` of the pool's readers, the calling
// thread among them, each unit into its own slice of the caller's arrays
// (point `index` at position index - first), so that no unit waits for
// another. Answers the point from which `reader` must read on for the arrays
// to hold exactly what it would have stored: the first point of the first
// unit that did not read as it would, else where the units stop (`end` when
// they cover the range, `first` when no two units lie in it). `reader` is
// only looked at, on the calling thread.
//
// A stop requested through `control` ends the threads at their next unit, or
// within a unit, whose points then count as not read; the calling thread
// calls its progress after each unit it reads, and what that throws is
// thrown again once every thread has stopped.
int64_t read_range_in_parallel(UnitReaderPool& pool, std::span<const PointUnit> units, const LasFileReader& reader,
                               size_t threads, int64_t first, int64_t end, const PointColumns& columns,
                               const PointBuffers& buffers, const ReadControl& control);

}  // namespace tavrine
