#pragma once

#include <cstddef>
#include <string>

#include "tavrine/input_list.h"

namespace tavrine {

// The line a dialog shows under a file's header report: the coordinate
// system its records state, as the coordinate library names it
// ("coordinate system: WGS 84 / UTM zone 33N (EPSG:32633)"), "none", or
// present but not read; ending in CR LF. Empty for a file that cannot be
// read or an entry out of range.
std::string coordinate_system_line(const InputList& list, size_t position);

}  // namespace tavrine
