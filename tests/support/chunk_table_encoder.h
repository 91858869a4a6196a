#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tavrine {

// One chunk as the table lists it.
struct ChunkTableEntry {
    uint32_t point_count = 0;
    int64_t byte_length = 0;  // only the low 32 bits are stored
};

// The mirror image of the reader's chunk table decoding: version, count and
// the entries coded with one integer compressor (32 bits, 2 contexts), each
// value predicted by the same field of the previous chunk, the first from 0.
class ChunkTableEncoder {
public:
    // Appends the table to `out`. `stored_count` is the count the table
    // claims; by default the number of entries. Point counts are coded only
    // for chunks of varying size (`with_point_counts`).
    static void encode(std::vector<uint8_t>& out, std::span<const ChunkTableEntry> entries,
                       bool with_point_counts, uint32_t version = 0);
    static void encode(std::vector<uint8_t>& out, std::span<const ChunkTableEntry> entries,
                       bool with_point_counts, uint32_t version, uint32_t stored_count);
};

}  // namespace tavrine
