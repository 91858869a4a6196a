#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "convert/conversion_options.h"
#include "las/las_header.h"
#include "textwrite/output_forms.h"

namespace tavrine {

// Where and how one input file is written.
struct OutputChoice {
    std::string file_name;  // beside the input or in the output folder, with the extension of `form`
    const OutputForm* form = nullptr;  // the form of file_name, never null once chosen
    bool has_information_record = false;
    // Set only for forced plain text with parse string "original": the parse
    // string of the file's own PTS or PTX record, for this file alone.
    std::optional<std::string> parse_string;
};

// The input path with its three-letter extension replaced by `extension`;
// a path too short to carry one gets ".extension" appended instead.
std::string output_file_name(std::string_view input_path, std::string_view extension);

// The path whose extension the output name replaces: the input path, or
// with an output folder that folder joined with `output_name`, the part of
// the input path kept below it (empty: the input's file name); a name too
// short to carry an extension gets a stand-in one there.
std::string output_base(const ConversionOptions& options, std::string_view input_path,
                        std::string_view output_name);

// Picks the output name, the information-record flag and, for forced plain
// text, the file's own parse string. `base` is what output_base gives.
OutputChoice choose_output(const ConversionOptions& options, std::string_view base, const LasHeader& header);

}  // namespace tavrine
