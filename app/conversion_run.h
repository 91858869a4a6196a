#pragma once

#include <string_view>

#include "app/conversion_options.h"
#include "app/path_list.h"
#include "app/status_line.h"

namespace tavrine {

// Converts every entry of the list, in order, to a text file beside it.
// True when every entry converted (also for an empty list); a front end
// that shows only the status line may ignore it.
bool run_conversion(const ConversionOptions& options, PathList& list, StatusLine& status, ProgressBar& progress);

// Converts one file; true when the whole copy loop ran.
bool convert_file(const ConversionOptions& options, std::string_view input_path, StatusLine& status,
                  ProgressBar& progress);

}  // namespace tavrine
