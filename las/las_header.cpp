/*
 * Puts a header back to the values its members are declared with: an empty LAS 1.2 header, point
 * format 0, no records and no decoded objects. The class can be neither copied nor moved, so a
 * fresh LasHeader cannot be assigned over the old one and each field is set by hand. A field added
 * to the class needs its default here too, or a reused header keeps the previous value.
 */
#include "las/las_header.h"

#include <algorithm>

namespace tavrine {

void LasHeader::reset() {
    // Assigns through the base class, so this touches only the scale factors (0.01) and offsets
    // (0).
    static_cast<LasQuantizer&>(*this) = LasQuantizer{};
    extra_attribute_count = 0;
    extra_attribute_descriptors.clear();
    extra_attribute_offsets.clear();
    extra_attribute_sizes.clear();
    file_signature[0] = 'L';
    file_signature[1] = 'A';
    file_signature[2] = 'S';
    file_signature[3] = 'F';
    file_source_id = 0;
    global_encoding = 0;
    project_ID_GUID_data_1 = 0;
    project_ID_GUID_data_2 = 0;
    project_ID_GUID_data_3 = 0;
    std::fill(std::begin(project_ID_GUID_data_4), std::end(project_ID_GUID_data_4), 0);
    version_major = 1;
    version_minor = 2;
    std::fill(std::begin(system_identifier), std::end(system_identifier), '\0');
    std::fill(std::begin(generating_software), std::end(generating_software), '\0');
    file_creation_day = 0;
    file_creation_year = 0;
    header_size = 227;
    // Equals header_size, as no variable length records lie between header and points.
    offset_to_point_data = 227;
    number_of_variable_length_records = 0;
    point_data_format = 0;
    point_data_record_length = 20;
    number_of_point_records = 0;
    std::fill(std::begin(number_of_points_by_return), std::end(number_of_points_by_return), 0u);
    max_x = min_x = max_y = min_y = max_z = min_z = 0;
    start_of_waveform_data_packet_record = 0;
    start_of_first_extended_variable_length_record = 0;
    number_of_extended_variable_length_records = 0;
    extended_number_of_point_records = 0;
    std::fill(std::begin(extended_number_of_points_by_return),
              std::end(extended_number_of_points_by_return), uint64_t{0});
    user_data_in_header_size = 0;
    user_data_in_header = {};
    vlrs = {};
    evlrs = {};
    vlr_geo_keys.reset();
    vlr_geo_key_entries = {};
    vlr_geo_f64_params = {};
    vlr_geo_ascii_params = {};
    vlr_classification.reset();
    // Frees the table and, through its unique_ptr entries, each descriptor in it.
    vlr_wave_packet_descr.reset();
    compression.reset();
    vlr_lastiling.reset();
    vlr_lasoriginal.reset();
    user_data_after_header_size = 0;
    user_data_after_header = {};
}

}  // namespace tavrine
