#pragma once

#include <cstdint>
#include <string>

#include "app/path_list.h"

namespace tavrine {

// Appends a short report on the header of entry `index` to `text`; every
// line ends in CR LF. Reads the header only. On failure a single error line
// without line end is appended instead, and the result is false.
bool summarize(const PathList& list, int32_t index, std::string& text);

}  // namespace tavrine
