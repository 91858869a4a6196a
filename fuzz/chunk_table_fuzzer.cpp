// Drives the compressed point reader over a crafted stream: the chunk table
// offset at its start, chunks of coded points, and a chunk table with any
// offset, count and coded entries; then reads, seeks and reads again.
//
// Input: a layout byte (point format, item version, compressor), the chunk
// size (4 bytes, little-endian), the seek target (4 bytes), then the stream.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "las/compression_descriptor.h"
#include "decode/point_item_reader.h"
#include "fuzz/fuzz_limits.h"
#include "las/byte_stream_in_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9) return 0;
    const uint8_t layout = data[0];
    const uint8_t point_format = layout % 6;
    const uint16_t version = (layout & 0x08) ? 2 : 1;
    const uint16_t extra_bytes = (layout & 0x10) ? 3 : 0;
    uint32_t chunk_size;
    uint32_t seek_target;
    std::memcpy(&chunk_size, data + 1, 4);
    std::memcpy(&seek_target, data + 5, 4);

    tavrine::CompressionDescriptor descriptor;
    descriptor.compressor = (layout & 0x20) ? 1 : 2;
    descriptor.chunk_size = chunk_size;
    // Record sizes of the formats 0 to 5, before extra bytes.
    constexpr uint16_t kBaseSizes[] = {20, 28, 26, 34, 57, 63};
    if (!descriptor.setup(descriptor.num_items, descriptor.items, point_format,
                          static_cast<uint16_t>(kBaseSizes[point_format] + extra_bytes), 1))
        return 0;
    for (tavrine::CompressionItem& item : descriptor.items) {
        item.version = item.type == tavrine::CompressionItem::WAVEPACKET13 ? 1 : version;
    }

    tavrine::PointItemReader reader;
    if (!reader.configure(descriptor.items, &descriptor)) return 0;
    tavrine::ByteStreamInMemory stream(std::span(data + 9, size - 9));
    if (!reader.init(&stream)) return 0;

    std::vector<uint8_t> point(kBaseSizes[point_format] + extra_bytes);
    std::vector<uint8_t*> items;
    size_t offset = 0;
    for (const tavrine::CompressionItem& item : descriptor.items) {
        items.push_back(point.data() + offset);
        offset += item.size;
    }
    uint64_t next = 0;
    while (next < tavrine::fuzz::kMaxPoints && reader.read(items)) ++next;
    if (reader.seek(next, seek_target)) {
        for (int n = 0; n < 100 && reader.read(items); ++n) {
        }
    }
    reader.done();
    return 0;
}
