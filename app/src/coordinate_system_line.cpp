/*
 * Turns what a file's header says of its coordinate system into one line of text ending in CRLF.
 * The result is empty for a position past the list's end or a header that gives no summary.
 */
#include "tavrine/app/coordinate_system_line.h"

#include "tavrine/header_summary.h"

namespace tavrine {

std::string coordinate_system_line(const InputList& list, size_t position) {
    if (position >= list.size()) return {};
    const HeaderReading reading = read_header_summary(list.path(position), list.found_in_folder(position), true);
    if (!reading.summary) return {};
    const std::optional<CoordinateSystemSummary>& crs = reading.summary->crs;
    std::string line = "coordinate system: ";
    // A summary without a coordinate system still gives a line, so "none" differs from the empty
    // result.
    if (!crs) {
        line += "none";
    } else if (!crs->understood) {
        line += crs->source == "wkt" ? "in a WKT record that cannot be read" : "in GeoTIFF keys that cannot be read";
    } else {
        line += crs->name;
        if (crs->epsg) line += " (EPSG:" + std::to_string(*crs->epsg) + ")";
    }
    line += "\r\n";
    return line;
}

}  // namespace tavrine
