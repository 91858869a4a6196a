#pragma once

// Points and a reader harness shared by the compressed reading tests.

#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include "decode/point_item_reader.h"
#include "lasread/byte_stream_in_memory.h"
#include "tests/support/kvr_file_builder.h"

namespace tavrine::test {

// A random walk like an airborne scan line: small steps in x and y, a few
// returns per pulse, slowly changing GPS time and colour, now and then a jump.
inline std::vector<LasBuilderPoint> walk_points(size_t count, uint32_t seed, size_t extra_bytes = 0) {
    std::mt19937 random(seed);
    auto below = [&](uint32_t n) { return static_cast<int32_t>(random() % n); };
    std::vector<LasBuilderPoint> points;
    LasBuilderPoint p;
    p.x = 100000;
    p.y = -50000;
    p.z = 2000;
    p.gps_time = 1000.0;
    p.red = 200;
    p.green = 300;
    p.blue = 400;
    for (size_t i = 0; i < count; ++i) {
        p.x += below(200) - 60;
        p.y += below(40) - 20;
        p.z += below(30) - 15;
        if (below(50) == 0) p.x += below(1 << 20) - (1 << 19);
        p.intensity = static_cast<uint16_t>(below(400) + 50);
        p.number_of_returns = static_cast<uint8_t>(1 + below(3));
        p.return_number = static_cast<uint8_t>(1 + below(p.number_of_returns));
        p.classification = static_cast<uint8_t>(below(4) == 0 ? 2 : 1);
        p.scan_angle_rank = static_cast<int8_t>(below(60) - 30);
        p.user_data = static_cast<uint8_t>(below(3));
        p.point_source_ID = static_cast<uint16_t>(7 + below(2));
        if (p.return_number == 1) p.gps_time += 0.00001 * (1 + below(5));
        p.red = static_cast<uint16_t>(p.red + below(9) - 4);
        p.green = static_cast<uint16_t>(p.green + below(9) - 4);
        p.blue = static_cast<uint16_t>(p.blue + below(9) - 4);
        p.wave_packet_descriptor_index = static_cast<uint8_t>(1 + below(2));
        p.byte_offset_to_waveform_data += 256;
        p.waveform_packet_size = 256;
        p.return_point_waveform_location = static_cast<float>(below(1000)) * 0.5f;
        p.extra_bytes.resize(extra_bytes);
        for (uint8_t& b : p.extra_bytes) b = static_cast<uint8_t>(below(4) == 0 ? below(256) : b);
        points.push_back(p);
    }
    return points;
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
