#pragma once

#include <string_view>

#include "app/conversion_options.h"
#include "app/path_list.h"
#include "app/status_line.h"

namespace tavrine {

// Converts every entry of the list, in order, to a text file beside it (or
// in the output folder, or to the output stream, as the options say).
// True when every entry converted (also for an empty list); a front end
// that shows only the status line may ignore it.
bool run_conversion(const ConversionOptions& options, PathList& list, StatusLine& status, ProgressBar& progress);

// Converts one file; true when the whole copy loop ran. `output_name` is the
// part of the input path that an output folder keeps (empty: the file name).
bool convert_file(const ConversionOptions& options, std::string_view input_path, StatusLine& status,
                  ProgressBar& progress, std::string_view output_name = {});

}  // namespace tavrine
