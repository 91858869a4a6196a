#pragma once

#include <cstdint>
#include <string>

namespace tavrine {

// The values of a file's header that `tavrine --info --json` prints, under
// the same names.
struct HeaderSummary {
    int version_major = 0;
    int version_minor = 0;
    int global_encoding = 0;
    std::string system_identifier;    // at most 32 bytes, up to the first NUL
    std::string generating_software;  // the same
    int file_creation_day = 0;
    int file_creation_year = 0;
    int point_data_format = 0;        // 0 to 10, without the bits that mark coded points
    int point_data_record_length = 0;
    uint64_t number_of_point_records = 0;  // the extended count from LAS 1.4 on
    double x_scale_factor = 0, y_scale_factor = 0, z_scale_factor = 0;
    double x_offset = 0, y_offset = 0, z_offset = 0;
    double min_x = 0, min_y = 0, min_z = 0;
    double max_x = 0, max_y = 0, max_z = 0;
    bool compressed = false;  // a KVR file: the points are arithmetic-coded
};

}  // namespace tavrine
