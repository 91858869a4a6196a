#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "las/compression_descriptor.h"
#include "tests/support/chunk_table_encoder.h"
#include "tests/support/las_file_builder.h"

namespace tavrine {

// Where the chunk table offset at the start of the point data leads.
enum class ChunkTableMode {
    normal,       // the table's position, table after the last chunk
    at_end,       // -1: the table's position is in the file's last 8 bytes
    none,         // the offset field's own position: no table written
};

// What build() wrote where, for tests that cut or patch the file.
struct KvrLayout {
    std::vector<uint8_t> bytes;
    int64_t point_data_start = 0;      // the chunk table offset field (compressor 2)
    std::vector<int64_t> chunk_starts;  // raw first point of each chunk
    std::vector<uint32_t> chunk_points;
    int64_t table_start = -1;          // -1 without a table
    CompressionDescriptor descriptor;   // as written into the record
};

// Builds KVR files for tests: a LAS header with a "zorvin encoded" record and
// the points coded by the test encoders, chunk by chunk, with the chunk table.
//
//     KvrFileBuilder b(3, 2);  // point data format 3, items of version 2
//     b.las.points = ...;      // field values, as for an uncompressed file
//     b.descriptor.chunk_size = 100;
//     KvrLayout kvr = b.build();
//     std::vector<uint8_t> same_points = b.las.build();  // the uncompressed twin
class KvrFileBuilder {
public:
    // Items of the point data format (extra bytes of the first point become
    // a BYTE item) at the given coding version; WAVEPACKET13 is always 1.
    KvrFileBuilder(uint8_t point_data_format, uint16_t item_version, uint8_t version_minor = 2);

    // Header, records and points as field values; `las.build()` alone gives
    // the uncompressed file with the same points.
    LasFileBuilder las;
    // compressor, chunk_size and the item list written into the record; the
    // items are filled by build() unless set here.
    CompressionDescriptor descriptor;
    uint16_t item_version;

    // Points per chunk, in order; by default chunks of descriptor.chunk_size
    // (compressor 2) or one chunk of every point (compressor 1). A count of 0
    // writes nothing for that chunk.
    std::optional<std::vector<uint32_t>> chunk_points;

    ChunkTableMode table_mode = ChunkTableMode::normal;
    uint32_t table_version = 0;
    // Table contents written instead of the true ones (damaged tables).
    std::optional<std::vector<ChunkTableEntry>> table_entries;
    std::optional<uint32_t> table_count;    // the count the table claims
    std::optional<int64_t> table_offset;     // the offset field's value
    bool compression_in_evlr = false;        // LAS 1.4: the record as an EVLR
    bool set_compressed_format_bit = true;   // bit 7 of point_data_format
    std::optional<size_t> truncate_at;

    KvrLayout build() const;

    // Points like an airborne scan: a random walk in small steps with a few
    // returns per pulse, slowly changing GPS time and colour, now and then a
    // jump; `extra_bytes` per point, mostly repeating. The same seed gives
    // the same points.
    static std::vector<LasBuilderPoint> walk_points(size_t count, uint32_t seed, size_t extra_bytes = 0);

    // The item list of a point format at a coding version.
    static std::vector<CompressionItem> items_for(uint8_t point_data_format, uint16_t record_length,
                                                  uint16_t item_version);
};

}  // namespace tavrine
