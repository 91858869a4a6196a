#pragma once

#include "convert/conversion_options.h"
#include "tavrine/convert.h"

namespace tavrine {

// The run's options for the library's. Throws std::invalid_argument with the
// command line's message for a value the command line refuses.
ConversionOptions conversion_options_of(const ConvertOptions& options);

}  // namespace tavrine
