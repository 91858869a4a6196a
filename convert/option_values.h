#pragma once

#include <map>
#include <string>
#include <vector>

namespace tavrine {

// The values the front ends accept for the conversion options, shared so that
// the command line and the library refuse the same texts.

// Each precision name with the grid x, y and z are re-quantized to; 0 for
// "original": the file's own scale factors.
const std::map<std::string, double>& precision_values();

// The separator names the text writer accepts; anything else is a usage
// error rather than one failed file per input.
const std::vector<std::string>& separator_names();

// The formats a conversion may be forced to.
const std::vector<std::string>& forced_format_names();

}  // namespace tavrine
