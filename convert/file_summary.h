#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "convert/path_list.h"
#include "crs/coordinate_system.h"
#include "las/las_header.h"
#include "las/message_sink.h"
#include "las/printable.h"

namespace tavrine {

// The header values that a summary shows, read from one file.
struct FileSummary {
    // What the file's spatial index is, for --info: empty without one,
    // else "valid (N runs)" or why it is not used.
    std::string spatial_index;
    int version_major = 0;
    int version_minor = 0;
    int global_encoding = 0;
    std::string system_identifier;    // at most 32 characters, up to the first NUL
    std::string generating_software;  // the same
    int file_creation_day = 0;
    int file_creation_year = 0;
    int point_data_format = 0;
    int point_data_record_length = 0;
    uint64_t number_of_point_records = 0;  // the extended count from LAS 1.4 on
    double x_scale_factor = 0, y_scale_factor = 0, z_scale_factor = 0;
    double x_offset = 0, y_offset = 0, z_offset = 0;
    double min_x = 0, min_y = 0, min_z = 0;
    double max_x = 0, max_y = 0, max_z = 0;
    bool compressed = false;  // the points are arithmetic-coded
    // Read only where asked (the JSON summary): the library's lookup of the
    // system is kept from every plain report.
    CrsReading crs;
};

// Sets the members a summary shows from the header, for any struct that has
// them: FileSummary here, and the library's summary of the same values.
template <typename Summary>
void fill_header_values(Summary& summary, const LasHeader& h) {
    summary.version_major = h.version_major;
    summary.version_minor = h.version_minor;
    summary.global_encoding = h.global_encoding;
    summary.system_identifier = field_text(h.system_identifier, sizeof h.system_identifier);
    summary.generating_software = field_text(h.generating_software, sizeof h.generating_software);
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
}

// Copies every member of one summary into another struct of the same
// members (the library's summary and this one).
template <typename To, typename From>
void copy_summary(To& to, const From& from) {
    to.version_major = from.version_major;
    to.version_minor = from.version_minor;
    to.global_encoding = from.global_encoding;
    to.system_identifier = from.system_identifier;
    to.generating_software = from.generating_software;
    to.file_creation_day = from.file_creation_day;
    to.file_creation_year = from.file_creation_year;
    to.point_data_format = from.point_data_format;
    to.point_data_record_length = from.point_data_record_length;
    to.number_of_point_records = from.number_of_point_records;
    to.x_scale_factor = from.x_scale_factor;
    to.y_scale_factor = from.y_scale_factor;
    to.z_scale_factor = from.z_scale_factor;
    to.x_offset = from.x_offset;
    to.y_offset = from.y_offset;
    to.z_offset = from.z_offset;
    to.min_x = from.min_x;
    to.min_y = from.min_y;
    to.min_z = from.min_z;
    to.max_x = from.max_x;
    to.max_y = from.max_y;
    to.max_z = from.max_z;
    to.compressed = from.compressed;
}

// Opens the file and reads its header only, never waiting on a named pipe;
// a file found by walking a folder must be a regular file. None when it
// cannot be opened; the reader has then said why to `messages`, and
// `reason` (if given) gets the reason why it did not open, empty where it
// opened but did not read as a LAS file.
std::optional<FileSummary> read_file_summary(std::string_view path, MessageSink& messages = standard_error_sink(),
                                             bool found_in_folder = false, std::string* reason = nullptr,
                                             bool with_crs = false);

// Appends the report on a header: twelve lines, each ending in CR LF.
void append_report(const FileSummary& summary, std::string& text);

// Appends a short report on the header of entry `index` to `text`; every
// line ends in CR LF. Reads the header only. On failure a single error line
// without line end is appended instead, and the result is false.
bool summarize(const PathList& list, int32_t index, std::string& text);

}  // namespace tavrine
