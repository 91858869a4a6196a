#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "las/compression_descriptor.h"

namespace tavrine {

// Field values of one point record. Which fields are written depends on the
// point data format: formats 0-5 use the 3-bit return fields, the 5-bit
// classification and `scan_angle_rank`; formats 6-10 use the 4-bit return
// fields, the full classification byte, `overlap`, `scanner_channel` and
// `scan_angle`. GPS time, colour and wave packet are written when the format
// has them.
struct LasBuilderPoint {
    int32_t x = 0, y = 0, z = 0;
    uint16_t intensity = 0;
    uint8_t return_number = 1;
    uint8_t number_of_returns = 1;
    bool scan_direction_flag = false;
    bool edge_of_flight_line = false;
    uint8_t classification = 0;
    bool synthetic = false, key_point = false, withheld = false;
    bool overlap = false;         // formats 6-10
    uint8_t scanner_channel = 0;  // formats 6-10, 2 bits
    int8_t scan_angle_rank = 0;   // formats 0-5, degrees
    int16_t scan_angle = 0;       // formats 6-10, units of 0.006 degree
    uint8_t user_data = 0;
    uint16_t point_source_ID = 0;
    double gps_time = 0;
    uint16_t red = 0, green = 0, blue = 0, nir = 0;
    uint8_t wave_packet_descriptor_index = 0;
    uint64_t byte_offset_to_waveform_data = 0;
    uint32_t waveform_packet_size = 0;
    float return_point_waveform_location = 0, x_t = 0, y_t = 0, z_t = 0;
    // Written after the format's fields, cut or zero-padded to the record
    // length minus the format's base size.
    std::vector<uint8_t> extra_bytes{};
};

// A variable length record. The payload is written as given; the length
// field says its size unless `record_length_after_header` is set (to lie).
struct LasBuilderVlr {
    uint16_t reserved = 0;
    std::string user_id{};  // cut to 16 bytes, zero-padded
    uint16_t record_id = 0;
    std::string description{};  // cut to 32 bytes, zero-padded
    std::vector<uint8_t> payload{};
    std::optional<uint16_t> record_length_after_header{};
};

// An extended variable length record, written after the point data.
struct LasBuilderEvlr {
    uint16_t reserved = 0;
    std::string user_id{};
    uint16_t record_id = 0;
    std::string description{};
    std::vector<uint8_t> payload{};
    std::optional<uint64_t> record_length_after_header{};
};

// Every field of the fixed header. Fields marked "derived" are computed from
// the file's content when left empty; set them to write any other value.
struct LasBuilderHeader {
    std::string file_signature = "LASF";  // cut to 4 bytes
    uint16_t file_source_id = 0;
    uint16_t global_encoding = 0;
    uint32_t project_ID_GUID_data_1 = 0;
    uint16_t project_ID_GUID_data_2 = 0;
    uint16_t project_ID_GUID_data_3 = 0;
    uint8_t project_ID_GUID_data_4[8] = {};
    uint8_t version_major = 1;
    uint8_t version_minor = 2;
    std::string system_identifier = "tavrine tests";
    std::string generating_software = "las file builder";
    uint16_t file_creation_day = 1;
    uint16_t file_creation_year = 2024;
    std::optional<uint16_t> header_size;                         // derived: fixed part + user data in header
    std::optional<uint32_t> offset_to_point_data;                // derived: where the points are written
    std::optional<uint32_t> number_of_variable_length_records;  // derived: vlrs.size()
    uint8_t point_data_format = 0;
    // derived: base size of the format (bits 6 and 7 ignored) + extra bytes of points[0]
    std::optional<uint16_t> point_data_record_length;
    std::optional<uint32_t> number_of_point_records;   // derived: the point count; 0 for formats 6-10 in 1.4
    uint32_t number_of_points_by_return[5] = {};
    double x_scale_factor = 0.01, y_scale_factor = 0.01, z_scale_factor = 0.01;
    double x_offset = 0, y_offset = 0, z_offset = 0;
    double max_x = 0, min_x = 0, max_y = 0, min_y = 0, max_z = 0, min_z = 0;
    uint64_t start_of_waveform_data_packet_record = 0;                        // 1.3 and later
    std::optional<uint64_t> start_of_first_extended_variable_length_record;  // derived: after the points (0 without EVLRs)
    std::optional<uint32_t> number_of_extended_variable_length_records;      // derived: evlrs.size()
    std::optional<uint64_t> extended_number_of_point_records;                // derived: the point count
    uint64_t extended_number_of_points_by_return[15] = {};
};

// Builds a LAS file in memory: header, VLRs, user data, points from field
// values (or raw point-data bytes, e.g. coded points of a KVR file), EVLRs.
// Points are encoded in the layout of the point data format's low six bits.
// Every field can be set to any value, including inconsistent ones.
//
//     LasFileBuilder b(2, 1);           // LAS 1.2, point data format 1
//     b.points.push_back({.x = 100, .gps_time = 5.0});
//     b.vlrs.push_back({.user_id = "LASF_Projection", .record_id = 34737, .payload = {'a', 0}});
//     std::vector<uint8_t> file = b.build();
class LasFileBuilder {
public:
    explicit LasFileBuilder(uint8_t version_minor = 2, uint8_t point_data_format = 0);

    LasBuilderHeader header;
    // Which fixed header is written: the 1.0-1.2 part (227 bytes), plus the
    // 1.3 field (235), plus the 1.4 fields (375). Default: header.version_minor
    // (any major version other than 1 writes 227 bytes).
    std::optional<uint8_t> layout_minor;
    std::vector<uint8_t> user_data_in_header;
    std::vector<LasBuilderVlr> vlrs;
    std::vector<uint8_t> user_data_after_header;
    std::vector<LasBuilderPoint> points;
    // When set, written instead of the encoded `points`.
    std::optional<std::vector<uint8_t>> point_data;
    std::vector<LasBuilderEvlr> evlrs;
    // When set, the file is cut to this many bytes.
    std::optional<size_t> truncate_at;

    LasFileBuilder& add_vlr(LasBuilderVlr vlr) { vlrs.push_back(std::move(vlr)); return *this; }
    LasFileBuilder& add_evlr(LasBuilderEvlr evlr) { evlrs.push_back(std::move(evlr)); return *this; }
    LasFileBuilder& add_point(LasBuilderPoint point) { points.push_back(std::move(point)); return *this; }

    std::vector<uint8_t> build() const;
    // build() written to `path`; false when the file cannot be written.
    bool write(const std::string& path) const;

    // Bytes of the fixed header for a layout minor version: 227, 235 or 375.
    static uint16_t fixed_header_size(uint8_t layout_minor);
    // Bytes of a format's own fields (20 for format 0 ... 67 for format 10);
    // 0 for an unknown format.
    static uint16_t base_point_size(uint8_t point_data_format);
    // One point record of `record_length` bytes (never shorter than the
    // format's fields).
    static std::vector<uint8_t> encode_point(const LasBuilderPoint& point, uint8_t point_data_format,
                                             uint16_t record_length);
    // The payload of a "zorvin encoded" record for a descriptor: its fields
    // and its `items`, with `num_items` as stored in the descriptor.
    static std::vector<uint8_t> compression_payload(const CompressionDescriptor& descriptor);

    // Byte offsets of the header fields that tests most often patch.
    static constexpr size_t kOffsetVersionMajor = 24;
    static constexpr size_t kOffsetHeaderSize = 94;
    static constexpr size_t kOffsetOffsetToPointData = 96;
    static constexpr size_t kOffsetNumberOfVlrs = 100;
    static constexpr size_t kOffsetPointDataFormat = 104;
    static constexpr size_t kOffsetPointDataRecordLength = 105;
    static constexpr size_t kOffsetNumberOfPointRecords = 107;
    static constexpr size_t kOffsetXScaleFactor = 131;

    // The effective values build() writes for the derived fields.
    uint16_t effective_record_length() const;
    uint64_t effective_point_count() const;
};

}  // namespace tavrine
