#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrine/export.h"
#include "tavrine/input_list.h"

namespace tavrine {

// A file's coordinate system, as the coordinate library names it.
struct CoordinateSystemSummary {
    std::string source;  // the record it was read from: "wkt" or "geotiff"
    // False for a system that is there but cannot be read (or a build
    // without the coordinate library): then name and wkt are empty and
    // epsg is none.
    bool understood = false;
    std::string name;
    std::optional<int> epsg;  // the EPSG code identified with a confidence of 70 or more
    std::string wkt;          // WKT2 (2019) on one line
};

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
    // Beyond what --info --json prints:
    int file_source_id = 0;
    std::string guid;  // the project id: "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lower-case hex
    uint64_t offset_to_point_data = 0;
    // Points of each return number from the 1st: 15 counts from LAS 1.4 on
    // (the 64-bit ones), 5 before.
    std::vector<uint64_t> number_of_points_by_return;
    // None for a file that states no system (from read_header_summary, also
    // when it was not asked for).
    std::optional<CoordinateSystemSummary> crs;
};

// What reading the header of a file came to.
struct HeaderReading {
    std::optional<HeaderSummary> summary;  // none when the file could not be read
    // Why it did not open, in the system's words ("No such file or
    // directory", or "not a regular file"); empty when it opened.
    std::string open_failure;
    // What the reader said, line by line, as the command line prints it
    // ("ERROR: wrong file signature 'LASX'").
    std::vector<std::string> messages;
};

// Reads the file's header and records only, never waiting on a named pipe
// (one nobody writes to reads as empty); with `found_in_folder` anything but
// a regular file is refused. With `with_crs` the coordinate system is read
// too, and what its records said is among the messages. Its lines are not
// printed.
TAVRINE_API HeaderReading read_header_summary(std::string_view path, bool found_in_folder = false,
                                              bool with_crs = false);

// The short report on a header that the dialog's information box and
// `tavrine --info` show: version, encoding, the two identification texts
// (control characters escaped), creation date, point format and count,
// scale factors, offsets and bounding box, every line ending in CR LF.
TAVRINE_API std::string summary_report(const HeaderSummary& summary);

// Appends the report on entry `position` of the list to `text`, reading its
// header only; the reader's lines go to standard error. When the file
// cannot be read, a single line without line end is appended instead
// ("ERROR: cannot open file.") and the answer is false.
TAVRINE_API bool summarize(const InputList& list, size_t position, std::string& text);

}  // namespace tavrine
