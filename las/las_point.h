#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "las/compression_item.h"

namespace tavrine {

// The item area of a point record: items are copied into it byte for byte,
// so its layout is the little-endian file layout. Bytes 0-19 are exactly the
// POINT10 item.
struct PointItemArea {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    uint16_t intensity = 0;
    uint8_t return_flags = 9;         // return_number 0-2, number_of_returns 3-5, scan_direction_flag 6, edge_of_flight_line 7
    uint8_t classification_byte = 0;  // classification 0-4, synthetic 5, key_point 6, withheld 7
    int8_t scan_angle_rank = 0;
    uint8_t user_data = 0;
    uint16_t point_source_ID = 0;
    // extended_layout 0-1, extended_scanner_channel 2-3, extended_classification_flags 4-7 (synthetic,
    // key-point, withheld, overlap, as formats 6-10 store them)
    uint8_t extended_byte20 = 0;
    uint8_t extended_returns = 0x11;  // extended_return_number 0-3, extended_number_of_returns 4-7
    int16_t extended_scan_angle = 0;
    double gps_time = 0.0;
    uint16_t rgb[4] = {};             // red, green, blue, near infrared
    uint8_t wave_packet[29] = {};     // LAS 1.3 wave packet, file order, unaligned
    // Formats 6-10: the whole class byte the point stores (classes up to 255),
    // of which classification_byte keeps only the low 5 bits, as the text
    // prints them. After the items, so that no item's bytes land on it.
    uint8_t extended_classification = 0;
    // x, y and z as the file stores them, where a re-quantization to another
    // scale changed x, y and z (set only then): a selection tests the
    // coordinates the file gives.
    int32_t stored_x = 0, stored_y = 0, stored_z = 0;

    uint8_t return_number() const { return return_flags & 0x7; }
    uint8_t number_of_returns() const { return (return_flags >> 3) & 0x7; }
    uint8_t scan_direction_flag() const { return (return_flags >> 6) & 0x1; }
    uint8_t edge_of_flight_line() const { return (return_flags >> 7) & 0x1; }
    uint8_t classification() const { return classification_byte & 0x1F; }
    uint8_t synthetic() const { return (classification_byte >> 5) & 0x1; }
    uint8_t key_point() const { return (classification_byte >> 6) & 0x1; }
    uint8_t withheld() const { return (classification_byte >> 7) & 0x1; }
    uint8_t extended_layout() const { return extended_byte20 & 0x3; }
    uint8_t extended_scanner_channel() const { return (extended_byte20 >> 2) & 0x3; }
    uint8_t extended_classification_flags() const { return extended_byte20 >> 4; }
    uint8_t extended_return_number() const { return extended_returns & 0xF; }
    uint8_t extended_number_of_returns() const { return extended_returns >> 4; }
};

static_assert(offsetof(PointItemArea, intensity) == 12);
static_assert(offsetof(PointItemArea, point_source_ID) == 18);
static_assert(offsetof(PointItemArea, extended_scan_angle) == 22);
static_assert(offsetof(PointItemArea, gps_time) == 24);
static_assert(offsetof(PointItemArea, rgb) == 32);
static_assert(offsetof(PointItemArea, wave_packet) == 40);
static_assert(offsetof(PointItemArea, extended_classification) == 69);

// Byte positions of the wave packet fields inside `wave_packet`.
namespace wave_packet_field {
inline constexpr size_t descriptor_index = 0;           // uint8
inline constexpr size_t byte_offset_to_waveform_data = 1;  // uint64
inline constexpr size_t waveform_packet_size = 9;          // uint32
inline constexpr size_t return_point_waveform_location = 13;  // float
inline constexpr size_t x_t = 17, y_t = 21, z_t = 25;          // floats
}  // namespace wave_packet_field

// The one point record through which every point of a file passes. It is
// bound once to the file's item list and then overwritten by every read;
// it is never copied.
class LasPoint : public PointItemArea {
public:
    LasPoint() = default;
    LasPoint(const LasPoint&) = delete;
    LasPoint& operator=(const LasPoint&) = delete;

    // Back to the state of a new record: item area zero but for return 1 of 1,
    // no items bound, nothing allocated.
    void clear();

    // Binds the record to an item list; false for an item type it cannot hold.
    bool setup_items(std::span<const CompressionItem> items);

    // Start of the item area; the POINT10 and POINT14 items live here.
    uint8_t* item_area() { return reinterpret_cast<uint8_t*>(static_cast<PointItemArea*>(this)); }

    std::vector<uint8_t> extra_bytes;  // the BYTE item; empty when the file has none
    uint32_t extra_bytes_count = 0;
    std::vector<uint8_t*> item_pointers;  // where item i of each point goes
    bool has_gps_time = false;
    bool has_rgb = false;
    bool has_nir = false;
    bool has_wave_packet = false;
    uint32_t point_size = 0;
    uint16_t num_items = 0;
    std::vector<CompressionItem> items;
};

}  // namespace tavrine
