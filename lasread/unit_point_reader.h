#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "decode/point_item_reader.h"
#include "las/byte_stream_in.h"
#include "las/compression_item.h"
#include "las/las_point.h"
#include "lasread/las_file_reader.h"
#include "lasread/point_unit_plan.h"
#include "lasread/requantizer.h"

namespace tavrine {

// Reads the units of a file that a LasFileReader has open, on a stream of its
// own over that reader's file, so that it can run on another thread than
// that reader. It prints nothing: a unit that does not read exactly as the
// one reader would read it just fails, and the one reader takes over from
// there with its messages.
// Aligned to a cache line, and so a whole number of them long: each reader
// runs on a thread of its own, and one whose last bytes shared a line with
// the next allocation (another worker's reader or writer) had every point's
// state bounce between two cores (8 threads took 8 % more CPU).
class alignas(64) UnitPointReader {
public:
    UnitPointReader() = default;
    UnitPointReader(const UnitPointReader&) = delete;
    UnitPointReader& operator=(const UnitPointReader&) = delete;
    ~UnitPointReader();

    // Opens a stream of its own over the file `reader` has open (its stream's
    // duplicate: never the file's name again, which may name another file by
    // now) and reads its points the same way. False when that stream gives
    // no duplicate (a pipe) or the system refuses one. Call while no other
    // thread uses `reader`; afterwards the two share nothing but the file. A
    // reader opened again on a file whose items are laid out like the last
    // one's keeps its decoders: a batch of tiles builds them once.
    bool open(const LasFileReader& reader);
    // Lets go of the file; the decoders stay for the next open.
    void close();

    // Reads the unit's points into `point`, handing each to `take(point)`,
    // which answers whether to go on; true when all of them were read and
    // taken, fit at the new scale, and the stream ended where the unit says
    // the next one starts.
    template <typename Take>
    bool read(const PointUnit& unit, Take&& take) {
        stream_->set_read_end(unit.bytes_end < 0 || read_ahead_end_ < 0 ? unit.bytes_end
                                                                         : std::max(unit.bytes_end, read_ahead_end_));
        if (!items_.start_at(stream_.get(), unit.start)) return false;
        for (int64_t i = 0; i < unit.point_count; ++i) {
            if (!items_.read(point.item_pointers)) return false;
            if (requantizer_.changes_anything() && requantizer_.apply(point) != nullptr) return false;
            if (!take(point)) return false;
        }
        return unit.end < 0 || stream_->position() == unit.end;
    }

    // The units read next lie before `end` (from unit_batch_starts and
    // batch_bytes_end): the stream may read that far at once, so that a
    // batch of small units costs one read from the system, not one each.
    // Negative: each unit's own end.
    void read_ahead_to(int64_t end) { read_ahead_end_ = end; }

    LasPoint point;

private:
    // What items_ is configured for. Every unit starts at a chunk or a
    // record, where the decoders begin afresh, so decoders built for one file
    // read another file of the same layout exactly as new ones would.
    struct Layout {
        std::vector<CompressionItem> items;
        uint16_t compressor = 0;
        uint32_t chunk_size = 0;
        bool operator==(const Layout&) const = default;
    };

    std::unique_ptr<ByteStreamIn> stream_;
    PointItemReader items_;
    std::optional<Layout> layout_;
    Requantizer requantizer_;
    int64_t read_ahead_end_ = -1;
};

}  // namespace tavrine
