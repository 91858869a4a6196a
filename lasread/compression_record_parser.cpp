/*
 * Decodes the binary description of a file's point compression from a byte span into a descriptor.
 * The parse method puts an in-memory stream over the span and pulls each value through read_value,
 * which turns running out of data into false, so that parse can name the value it missed and stop.
 * The stream's position is the only cursor: the order of the reads is the layout of the record.
 */
#include "lasread/compression_record_parser.h"

#include <cinttypes>

#include "las/byte_stream_in_memory.h"

namespace tavrine {

namespace {

// Reads into a temporary so that a failed read leaves the field, and thus the
// number in the message, at the value it held before.
template <typename T>
bool read_value(ByteStreamIn& stream, T& field) {
    T value;
    try {
        // The width of the field's type alone picks the getter, at compile time, so changing a
        // type in the descriptor also changes how many bytes are taken here and shifts the fields
        // after it.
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

bool CompressionRecordParser::parse(std::span<const uint8_t> payload, CompressionDescriptor& descriptor,
                                    MessageSink& messages) {
    ByteStreamInMemory stream(payload);
    // An alias, not a copy: when a later read fails, the fields read so far stay in the caller's
    // descriptor.
    CompressionDescriptor& d = descriptor;
    if (!read_value(stream, d.compressor)) {
        messages.format_line("ERROR: reading compressor %d", d.compressor);
        return false;
    }
    if (!read_value(stream, d.coder)) {
        messages.format_line("ERROR: reading coder %d", d.coder);
        return false;
    }
    if (!read_value(stream, d.version_major)) {
        messages.format_line("ERROR: reading version_major %d", d.version_major);
        return false;
    }
    if (!read_value(stream, d.version_minor)) {
        messages.format_line("ERROR: reading version_minor %d", d.version_minor);
        return false;
    }
    if (!read_value(stream, d.version_revision)) {
        messages.format_line("ERROR: reading version_revision %d", d.version_revision);
        return false;
    }
    if (!read_value(stream, d.options)) {
        messages.format_line("ERROR: reading options %u", d.options);
        return false;
    }
    if (!read_value(stream, d.chunk_size)) {
        messages.format_line("ERROR: reading chunk_size %u", d.chunk_size);
        return false;
    }
    if (!read_value(stream, d.num_points)) {
        messages.format_line("ERROR: reading num_points %" PRId64, d.num_points);
        return false;
    }
    if (!read_value(stream, d.num_bytes)) {
        messages.format_line("ERROR: reading num_bytes %" PRId64, d.num_bytes);
        return false;
    }
    // This count closes the fixed part of 34 bytes. A count of 0 skips the loop below and succeeds
    // with an empty list.
    if (!read_value(stream, d.num_items)) {
        messages.format_line("ERROR: reading num_items %d", d.num_items);
        return false;
    }
    // At most 65535 items of 8 bytes: bounded whatever the file says.
    d.items.assign(d.num_items, CompressionItem{});
    for (int i = 0; i < d.num_items; ++i) {
        CompressionItem& item = d.items[static_cast<size_t>(i)];
        // The 2-byte local makes read_value take two bytes, whatever the width of item.type. An
        // item takes 6 bytes of the record, so a 40-byte payload announcing 2 items fills item 0
        // and fails at the type of item 1.
        uint16_t type = 0;
        if (!read_value(stream, type)) {
            messages.format_line("ERROR: reading type %u of item %d", item.type, i);
            return false;
        }
        item.type = type;
        if (!read_value(stream, item.size)) {
            messages.format_line("ERROR: reading size %d of item %d", item.size, i);
            return false;
        }
        if (!read_value(stream, item.version)) {
            messages.format_line("ERROR: reading version %d of item %d", item.version, i);
            return false;
        }
    }
    return true;
}

}  // namespace tavrine
