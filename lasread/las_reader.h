#pragma once

#include <cstdint>

#include "las/byte_stream_in.h"
#include "las/las_header.h"
#include "las/las_point.h"

namespace tavrine {

// An abstract point source: the header of the file and the one point record
// that every read overwrites.
class LasReader {
public:
    LasReader() = default;
    LasReader(const LasReader&) = delete;
    LasReader& operator=(const LasReader&) = delete;
    virtual ~LasReader() = default;

    // 1 for a plain LAS file, 2 for a compressed one.
    virtual int format() const = 0;
    // Makes the point with that index the next one to be read.
    virtual bool seek(int64_t index) = 0;
    virtual ByteStreamIn* get_stream() const = 0;
    virtual void close(bool close_stream = true) = 0;

    // Puts the next point into `point`; false when there is none or it
    // cannot be read.
    bool read_point() { return read_next_point(); }

    LasHeader header;
    LasPoint point;
    int64_t point_count = 0;  // announced by the file
    int64_t points_read = 0;  // delivered so far: the index of the next point

protected:
    virtual bool read_next_point() = 0;
};

}  // namespace tavrine
