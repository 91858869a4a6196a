#pragma once

// Points and a reader harness shared by the compressed reading tests.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "decode/point_item_reader.h"
#include "las/byte_stream_in_memory.h"
#include "tests/support/kvr_file_builder.h"

namespace tavrine::test {

inline std::vector<LasBuilderPoint> walk_points(size_t count, uint32_t seed, size_t extra_bytes = 0) {
    return KvrFileBuilder::walk_points(count, seed, extra_bytes);
}

// A compressed point item reader over a built KVR file, positioned at the
// point data as the file reader leaves it, with one point buffer.
class KvrReading {
public:
    explicit KvrReading(const KvrLayout& kvr) : stream_(kvr.bytes), descriptor_(kvr.descriptor) {
        record_.assign(record_length(), 0);
        uint8_t* place = record_.data();
        for (const CompressionItem& item : descriptor_.items) {
            pointers_.push_back(place);
            place += item.size;
        }
    }

    // configure and init as the file reader does; false when either fails.
    bool open(int64_t point_data_start) {
        if (!reader_.configure(descriptor_.items, &descriptor_)) return false;
        if (!stream_.seek_to(point_data_start)) return false;
        return reader_.init(&stream_);
    }

    bool read() { return reader_.read(pointers_); }
    bool seek(uint64_t current, uint64_t target) { return reader_.seek(current, target); }
    std::span<const uint8_t> record() const { return record_; }
    PointItemReader& reader() { return reader_; }

private:
    size_t record_length() const {
        size_t length = 0;
        for (const CompressionItem& item : descriptor_.items) length += item.size;
        return length;
    }

    ByteStreamInMemory stream_;
    CompressionDescriptor descriptor_;
    PointItemReader reader_;
    std::vector<uint8_t> record_;
    std::vector<uint8_t*> pointers_;
};

// The records of the builder's points in their file layout.
inline std::vector<std::vector<uint8_t>> records_of(const KvrFileBuilder& builder) {
    std::vector<std::vector<uint8_t>> records;
    const uint16_t length = builder.las.effective_record_length();
    for (const LasBuilderPoint& p : builder.las.points)
        records.push_back(LasFileBuilder::encode_point(p, builder.las.header.point_data_format, length));
    return records;
}

}  // namespace tavrine::test
