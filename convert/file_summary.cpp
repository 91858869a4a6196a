/*
 * Reads the header of a LAS file into a FileSummary and turns that into report text. summarize()
 * resolves a list entry to a path, has read_file_summary() open the file and fill the struct, then
 * lets append_report() write the lines. The helpers append to the caller's string, so text already
 * in it stays.
 */
#include "convert/file_summary.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "las/printable.h"
#include "lasread/las_file_reader.h"
#include "lasread/spatial_index.h"
#include "textwrite/number_format.h"

namespace tavrine {

namespace {

constexpr uint32_t kInputBufferSize = 65536;

template <typename... Args>
void append_format(std::string& text, const char* format, Args... args) {
    // snprintf returns the length it wanted, not what fitted: a 300-character result gives 300
    // while the buffer holds 255 and a NUL. The min() therefore cuts such a line to 255
    // characters, losing its CR LF; a negative result (a format error) appends nothing.
    char line[256];
    const int length = std::snprintf(line, sizeof line, format, args...);
    if (length > 0) text.append(line, std::min<size_t>(static_cast<size_t>(length), sizeof line - 1));
}

void append_trimmed(std::string& text, double value) {
    char number[kNumberTextCapacity];
    text.append(number, format_trimmed(NumberText(number), value));
}

void append_summary_coordinate(std::string& text, double value, double scale_factor) {
    char number[kNumberTextCapacity];
    text.append(number, format_summary_coordinate(NumberText(number), value, scale_factor));
}

}  // namespace

void append_report(const FileSummary& h, std::string& text) {
    append_format(text, "LAS version: %d.%d\r\n", h.version_major, h.version_minor);
    append_format(text, "global encoding: %d\r\n", h.global_encoding);
    text += '\'' + printable(h.system_identifier) + "'\r\n";
    text += '\'' + printable(h.generating_software) + "'\r\n";
    append_format(text, "file creation day/year: %d/%d\r\n", h.file_creation_day, h.file_creation_year);
    append_format(text, "point data format %d\r\n", h.point_data_format);
    append_format(text, "point data record length %d\r\n", h.point_data_record_length);
    // The same test in fill_header_values chose which count was stored, so the two must change
    // together. Below minor version 4 it is the header's 32-bit count, which the cast for %u keeps
    // whole.
    if (h.version_minor < 4) {
        append_format(text, "number of point records %u\r\n", static_cast<uint32_t>(h.number_of_point_records));
    } else {
        // Unsigned, as the field is: a count from 2^63 on is never shown negative.
        append_format(text, "number of point records %" PRIu64 "\r\n", h.number_of_point_records);
    }
    // %g keeps six significant digits and turns to an exponent for small values: 0.001 stays
    // 0.001, 0.00001 becomes 1e-05.
    append_format(text, "scale factor x y z %g %g %g\r\n", h.x_scale_factor, h.y_scale_factor, h.z_scale_factor);

    text += "offset x y z ";
    append_trimmed(text, h.x_offset);
    text += ' ';
    append_trimmed(text, h.y_offset);
    text += ' ';
    append_trimmed(text, h.z_offset);
    text += "\r\n";

    text += "min x y z ";
    append_summary_coordinate(text, h.min_x, h.x_scale_factor);
    text += ' ';
    append_summary_coordinate(text, h.min_y, h.y_scale_factor);
    text += ' ';
    append_summary_coordinate(text, h.min_z, h.z_scale_factor);
    text += "\r\n";

    text += "max x y z ";
    append_summary_coordinate(text, h.max_x, h.x_scale_factor);
    text += ' ';
    append_summary_coordinate(text, h.max_y, h.y_scale_factor);
    text += ' ';
    append_summary_coordinate(text, h.max_z, h.z_scale_factor);
    text += "\r\n";
}

std::optional<FileSummary> read_file_summary(std::string_view path, MessageSink& messages, bool found_in_folder,
                                             std::string* reason, bool with_crs) {
    LasFileReader reader(messages);
    if (!reader.open_input(path, found_in_folder, kInputBufferSize, reason)) return std::nullopt;
    FileSummary summary;
    fill_header_values(summary, reader.header);
    if (with_crs) summary.crs = read_coordinate_system(reader.header);
    std::string warning;
    // The index is loaded while the reader is still open, as it is handed the reader too. With
    // neither an index nor a warning the member stays empty, which summarize() takes as no line to
    // print.
    if (const std::optional<SpatialIndex> index = load_spatial_index(path, reader, warning)) {
        summary.spatial_index = "valid (" + std::to_string(index->runs.size()) + " runs)";
    } else if (!warning.empty()) {
        // "WARNING: the index 'a.las.tvx' is damaged: not used" as "is damaged: not used".
        const size_t quote_end = warning.find("' ");
        // In the example the closing quote is at 29, so the text from 31 on is kept; a warning
        // without that pattern is kept whole.
        summary.spatial_index = quote_end == std::string::npos ? warning : warning.substr(quote_end + 2);
    }
    reader.close();
    return summary;
}

bool summarize(const PathList& list, int32_t index, std::string& text) {
    if (index < 0 || index >= list.count()) {
        text += "ERROR: index out of range";
        return false;
    }
    // An index within count() can still have no path, so the range check above does not replace
    // this one.
    const auto path = list.get_path(index);
    if (!path) {
        text += "ERROR: file was deleted";
        return false;
    }
    const std::optional<FileSummary> summary =
        read_file_summary(*path, standard_error_sink(), list.found_in_folder(index));
    if (!summary) {
        text += "ERROR: cannot open file.";
        return false;
    }
    append_report(*summary, text);
    // Added here rather than in append_report(), whose report keeps its twelve lines.
    if (!summary->spatial_index.empty()) text += "spatial index " + summary->spatial_index + "\r\n";
    return true;
}

}  // namespace tavrine
