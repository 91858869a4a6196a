#include "header_summary_of.h"

#include <algorithm>

namespace tavrine {

namespace {

// The identification texts fill their fields without a NUL when full.
std::string field_text(const char (&field)[32]) {
    return std::string(field, std::find(field, field + sizeof field, '\0'));
}

}  // namespace

HeaderSummary header_summary_of(const LasHeader& h) {
    HeaderSummary summary;
    summary.version_major = h.version_major;
    summary.version_minor = h.version_minor;
    summary.global_encoding = h.global_encoding;
    summary.system_identifier = field_text(h.system_identifier);
    summary.generating_software = field_text(h.generating_software);
    summary.file_creation_day = h.file_creation_day;
    summary.file_creation_year = h.file_creation_year;
    summary.point_data_format = h.point_data_format;
    summary.point_data_record_length = h.point_data_record_length;
    summary.number_of_point_records =
        h.version_minor < 4 ? h.number_of_point_records : h.extended_number_of_point_records;
    summary.x_scale_factor = h.x_scale_factor;
    summary.y_scale_factor = h.y_scale_factor;
    summary.z_scale_factor = h.z_scale_factor;
    summary.x_offset = h.x_offset;
    summary.y_offset = h.y_offset;
    summary.z_offset = h.z_offset;
    summary.min_x = h.min_x;
    summary.min_y = h.min_y;
    summary.min_z = h.min_z;
    summary.max_x = h.max_x;
    summary.max_y = h.max_y;
    summary.max_z = h.max_z;
    summary.compressed = h.compression && h.compression->compressor != 0;
    return summary;
}

}  // namespace tavrine
