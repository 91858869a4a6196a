#pragma once

#include <cstdint>

// Decoded forms of the special records a header may carry. The header holds
// decoded copies (never pointers into payload bytes), so nothing here aliases
// a record's buffer.

namespace tavrine {

struct LasGeoKeys {
    uint16_t key_directory_version = 0;
    uint16_t key_revision = 0;
    uint16_t minor_revision = 0;
    uint16_t number_of_keys = 0;
};

struct LasGeoKeyEntry {
    uint16_t key_id = 0;
    uint16_t tiff_tag_location = 0;
    uint16_t count = 0;
    uint16_t value_offset = 0;
};

struct LasClassificationEntry {
    uint8_t class_number = 0;
    char description[15] = {};
};
static_assert(sizeof(LasClassificationEntry) == 16);

// Kept as bytes: nothing in this program interprets a wave packet descriptor.
struct LasWavePacketDescriptor {
    uint8_t bytes[26] = {};
};

// The 192-byte Extra Bytes descriptor, in file layout.
struct LasExtraBytesDescriptor {
    uint8_t reserved[2] = {};
    uint8_t data_type = 0;
    uint8_t options = 0;  // bit 3: scale present, bit 4: offset present
    char name[32] = {};
    uint8_t reserved2[4] = {};
    uint8_t no_data[24] = {};
    uint8_t min[24] = {};
    uint8_t max[24] = {};
    double scale[3] = {};
    double offset[3] = {};
    char description[32] = {};
};
static_assert(sizeof(LasExtraBytesDescriptor) == 192);

struct LasTilingInfo {
    uint32_t level = 0;
    uint32_t level_index = 0;
    uint32_t implicit_levels_word = 0;  // low 30 bits: implicit_levels; top two: flags
    float min_x = 0, max_x = 0, min_y = 0, max_y = 0;

    uint32_t implicit_levels() const { return implicit_levels_word & 0x3FFFFFFFu; }
};

struct LasOriginalInfo {
    uint64_t number_of_point_records = 0;
    uint64_t number_of_points_by_return[15] = {};
    double max_x = 0, min_x = 0, max_y = 0, min_y = 0, max_z = 0, min_z = 0;
};

}  // namespace tavrine
