#pragma once

#include <cstdint>

#include "las/las_point.h"

namespace tavrine {

// The abstract base of point writers.
class PointWriter {
public:
    PointWriter() = default;
    PointWriter(const PointWriter&) = delete;
    PointWriter& operator=(const PointWriter&) = delete;
    virtual ~PointWriter() = default;

    virtual bool write_point(const LasPoint& point) = 0;
    // Ends a block of points in writers that have blocks; text has none.
    virtual bool chunk() = 0;
    // Lets writers that keep a header in their output fix it up afterwards.
    virtual bool update_header(const void* header, bool use_inventory, bool update_extra_bytes) = 0;
    // Ends the output; the number of bytes written.
    virtual int64_t close(bool update_npoints = true) = 0;

    int64_t points_written() const { return p_count_; }
    int64_t points_of_last_output() const { return npoints_; }

protected:
    int64_t p_count_ = 0;  // since creation or the last close
    int64_t npoints_ = 0;  // of the last closed output
};

}  // namespace tavrine
