/*
 * Builds the public summary straight from a header in memory. The values shared with the file
 * report are filled first, then those only this summary takes from the header, and last the
 * coordinate system, whose warnings are not passed on.
 */
#include "header_summary_of.h"

#include <cstdio>
#include <iterator>

#include "convert/file_summary.h"
#include "crs_summary_of.h"

namespace tavrine {

namespace {

// As GUIDs are written: the first three parts as the little-endian numbers
// the header stores, the last eight bytes in their order.
std::string guid_text(const LasHeader& h) {
    // 32 hex digits, 4 hyphens and the terminator make 37.
    char text[37];
    const uint8_t* d = h.project_ID_GUID_data_4;
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  static_cast<unsigned>(h.project_ID_GUID_data_1), static_cast<unsigned>(h.project_ID_GUID_data_2),
                  static_cast<unsigned>(h.project_ID_GUID_data_3), d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
    return text;
}

}  // namespace

HeaderSummary header_summary_of(const LasHeader& h) {
    HeaderSummary summary;
    fill_header_values(summary, h);
    // The compression record may be absent, so it is tested before its compressor; a compressor of
    // 0 counts as uncompressed.
    summary.compressed = h.compression && h.compression->compressor != 0;
    summary.file_source_id = h.file_source_id;
    summary.guid = guid_text(h);
    summary.offset_to_point_data = h.offset_to_point_data;
    // Version 1.4 and later 1.x take the extended counts, 1.2 the older ones. The vector takes the
    // length of the array chosen, so its size differs between versions.
    if (h.version_major == 1 && h.version_minor >= 4) {
        summary.number_of_points_by_return.assign(std::begin(h.extended_number_of_points_by_return),
                                                  std::end(h.extended_number_of_points_by_return));
    } else {
        summary.number_of_points_by_return.assign(std::begin(h.number_of_points_by_return),
                                                  std::end(h.number_of_points_by_return));
    }
    summary.crs = crs_summary_of(read_coordinate_system(h));
    return summary;
}

}  // namespace tavrine
