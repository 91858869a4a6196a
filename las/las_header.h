#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "las/compression_descriptor.h"
#include "las/las_quantizer.h"
#include "las/las_records.h"
#include "las/las_vlr.h"

namespace tavrine {

// Everything that precedes the point records of a LAS or KVR file. The header
// owns its records, their payloads and every decoded object; callers outside
// the LAS input code only read it.
class LasHeader : public LasQuantizer {
public:
    LasHeader() = default;
    LasHeader(const LasHeader&) = delete;
    LasHeader& operator=(const LasHeader&) = delete;

    // Releases everything owned and restores the defaults of a new header.
    void reset();

    // Extra attribute set, from the Extra Bytes record.
    int32_t extra_attribute_count = 0;
    std::vector<LasExtraBytesDescriptor> extra_attribute_descriptors;
    std::vector<int32_t> extra_attribute_offsets;  // within a point's extra bytes
    std::vector<int32_t> extra_attribute_sizes;

    char file_signature[4] = {'L', 'A', 'S', 'F'};
    uint16_t file_source_id = 0;
    uint16_t global_encoding = 0;
    uint32_t project_ID_GUID_data_1 = 0;
    uint16_t project_ID_GUID_data_2 = 0;
    uint16_t project_ID_GUID_data_3 = 0;
    uint8_t project_ID_GUID_data_4[8] = {};
    uint8_t version_major = 1;
    uint8_t version_minor = 2;
    char system_identifier[32] = {};
    char generating_software[32] = {};
    uint16_t file_creation_day = 0;
    uint16_t file_creation_year = 0;
    uint16_t header_size = 227;
    uint32_t offset_to_point_data = 227;
    uint32_t number_of_variable_length_records = 0;
    uint8_t point_data_format = 0;
    uint16_t point_data_record_length = 20;
    uint32_t number_of_point_records = 0;
    uint32_t number_of_points_by_return[5] = {};

    double max_x = 0, min_x = 0, max_y = 0, min_y = 0, max_z = 0, min_z = 0;

    uint64_t start_of_waveform_data_packet_record = 0;
    uint64_t start_of_first_extended_variable_length_record = 0;
    uint32_t number_of_extended_variable_length_records = 0;
    uint64_t extended_number_of_point_records = 0;
    uint64_t extended_number_of_points_by_return[15] = {};

    uint32_t user_data_in_header_size = 0;
    std::vector<uint8_t> user_data_in_header;

    std::vector<LasVlr> vlrs;    // number_of_variable_length_records entries once read
    std::vector<LasEvlr> evlrs;  // empty when the EVLRs were not read

    // Decoded records; null or empty until a matching record is parsed.
    std::unique_ptr<LasGeoKeys> vlr_geo_keys;
    std::vector<LasGeoKeyEntry> vlr_geo_key_entries;
    std::vector<double> vlr_geo_f64_params;
    std::string vlr_geo_ascii_params;
    std::unique_ptr<std::array<LasClassificationEntry, 256>> vlr_classification;
    // Entry i (1..255) is set by the record with record_id 99 + i; entry 0 stays empty.
    std::unique_ptr<std::array<std::unique_ptr<LasWavePacketDescriptor>, 256>> vlr_wave_packet_descr;
    std::unique_ptr<CompressionDescriptor> compression;
    std::unique_ptr<LasTilingInfo> vlr_lastiling;
    std::unique_ptr<LasOriginalInfo> vlr_lasoriginal;

    uint32_t user_data_after_header_size = 0;
    std::vector<uint8_t> user_data_after_header;
};

}  // namespace tavrine
