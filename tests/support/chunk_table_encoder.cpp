/*
 * Writes a chunk table as two plain 32-bit words, followed by an arithmetic-coded run of the
 * entries. Both overloads end in the longer one, whose encoder and compressor live for a single
 * table, so no state passes from one table to the next.
 */
#include "tests/support/chunk_table_encoder.h"

#include "tests/support/arith_encoder.h"
#include "tests/support/integer_compressor.h"

namespace tavrine {

namespace {

// Low byte first: 0x01020304 becomes 04 03 02 01.
void append_u32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

}  // namespace

void ChunkTableEncoder::encode(std::vector<uint8_t>& out, std::span<const ChunkTableEntry> entries,
                               bool with_point_counts, uint32_t version) {
    encode(out, entries, with_point_counts, version, static_cast<uint32_t>(entries.size()));
}

void ChunkTableEncoder::encode(std::vector<uint8_t>& out, std::span<const ChunkTableEntry> entries,
                               bool with_point_counts, uint32_t version, uint32_t stored_count) {
    append_u32(out, version);
    // Written as given and not compared with entries, so a table can claim another count than it
    // holds.
    append_u32(out, stored_count);
    // A table of no entries has no coded part at all: the reader starts
    // decoding only when there is something to decode.
    if (entries.empty()) return;
    ArithEncoder encoder;
    encoder.start_encoding(out);
    IntegerCompressor compressor(encoder, 32, 2, 8, 0);
    compressor.init_encoding();
    uint32_t previous_count = 0;
    uint32_t previous_length = 0;
    for (const ChunkTableEntry& entry : entries) {
        const auto length = static_cast<uint32_t>(entry.byte_length);
        // Within an entry the count precedes the length; they use contexts 0 and 1, so their
        // statistics stay apart.
        if (with_point_counts) {
            compressor.compress(static_cast<int32_t>(previous_count),
                                static_cast<int32_t>(entry.point_count), 0);
        }
        compressor.compress(static_cast<int32_t>(previous_length), static_cast<int32_t>(length), 1);
        previous_count = entry.point_count;
        previous_length = length;
    }
    encoder.finish_encoding();
}

}  // namespace tavrine
