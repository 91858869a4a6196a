#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "las/las_point.h"
#include "las/las_quantizer.h"
#include "tavrine/columns.h"

namespace tavrine {

// The columns the points of one open file hold, and how a point record's
// values go into the caller's arrays.
class PointColumns {
public:
    // `point` is bound to the file's items; `quantizer` holds the header's
    // scale factors and offsets.
    PointColumns(const LasPoint& point, const LasQuantizer& quantizer);

    std::span<const FieldInfo> fields() const { return fields_; }
    bool holds(Field field) const { return held_.test(static_cast<size_t>(field)); }
    size_t extra_bytes_per_point() const { return extra_bytes_; }

    // Throws std::invalid_argument for a column given for a field the file
    // lacks, or too short for `count` points.
    void check(const PointBuffers& buffers, uint64_t count) const;

    // Stores the point's values at position `i` of every column given.
    void store(const LasPoint& point, const PointBuffers& buffers, size_t i) const;

private:
    std::vector<FieldInfo> fields_;
    std::bitset<kFieldCount> held_;
    LasQuantizer quantizer_;
    bool extended_ = false;  // POINT14 layout: formats 6 to 10
    size_t extra_bytes_ = 0;
};

}  // namespace tavrine
