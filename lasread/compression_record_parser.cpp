#include "lasread/compression_record_parser.h"

#include <cinttypes>
#include <cstdio>

#include "las/byte_stream_in_memory.h"

namespace tavrine {

namespace {

// Reads into a temporary so that a failed read leaves the field, and thus the
// number in the message, at the value it held before.
template <typename T>
bool read_value(ByteStreamIn& stream, T& field) {
    T value;
    try {
        if constexpr (sizeof(T) == 1)
            stream.read_bytes(reinterpret_cast<uint8_t*>(&value), 1);
        else if constexpr (sizeof(T) == 2)
            stream.read_u16_le(&value);
        else if constexpr (sizeof(T) == 4)
            stream.read_u32_le(&value);
        else
            stream.read_u64_le(&value);
    } catch (const EndOfData&) {
        return false;
    }
    field = value;
    return true;
}

}  // namespace

bool CompressionRecordParser::parse(std::span<const uint8_t> payload, CompressionDescriptor& descriptor) {
    ByteStreamInMemory stream(payload);
    CompressionDescriptor& d = descriptor;
    if (!read_value(stream, d.compressor)) {
        std::fprintf(stderr, "ERROR: reading compressor %d\n", d.compressor);
        return false;
    }
    if (!read_value(stream, d.coder)) {
        std::fprintf(stderr, "ERROR: reading coder %d\n", d.coder);
        return false;
    }
    if (!read_value(stream, d.version_major)) {
        std::fprintf(stderr, "ERROR: reading version_major %d\n", d.version_major);
        return false;
    }
    if (!read_value(stream, d.version_minor)) {
        std::fprintf(stderr, "ERROR: reading version_minor %d\n", d.version_minor);
        return false;
    }
    if (!read_value(stream, d.version_revision)) {
        std::fprintf(stderr, "ERROR: reading version_revision %d\n", d.version_revision);
        return false;
    }
    if (!read_value(stream, d.options)) {
        std::fprintf(stderr, "ERROR: reading options %u\n", d.options);
        return false;
    }
    if (!read_value(stream, d.chunk_size)) {
        std::fprintf(stderr, "ERROR: reading chunk_size %u\n", d.chunk_size);
        return false;
    }
    if (!read_value(stream, d.num_points)) {
        std::fprintf(stderr, "ERROR: reading num_points %" PRId64 "\n", d.num_points);
        return false;
    }
    if (!read_value(stream, d.num_bytes)) {
        std::fprintf(stderr, "ERROR: reading num_bytes %" PRId64 "\n", d.num_bytes);
        return false;
    }
    if (!read_value(stream, d.num_items)) {
        std::fprintf(stderr, "ERROR: reading num_items %d\n", d.num_items);
        return false;
    }
    // At most 65535 items of 8 bytes: bounded whatever the file says.
    d.items.assign(d.num_items, CompressionItem{});
    for (int i = 0; i < d.num_items; ++i) {
        CompressionItem& item = d.items[static_cast<size_t>(i)];
        uint16_t type = 0;
        if (!read_value(stream, type)) {
            std::fprintf(stderr, "ERROR: reading type %u of item %d\n", item.type, i);
            return false;
        }
        item.type = type;
        if (!read_value(stream, item.size)) {
            std::fprintf(stderr, "ERROR: reading size %d of item %d\n", item.size, i);
            return false;
        }
        if (!read_value(stream, item.version)) {
            std::fprintf(stderr, "ERROR: reading version %d of item %d\n", item.version, i);
            return false;
        }
    }
    return true;
}

}  // namespace tavrine
