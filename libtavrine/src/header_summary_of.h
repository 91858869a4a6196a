#pragma once

#include "las/las_header.h"
#include "tavrine/header_summary.h"

namespace tavrine {

// The summary of a header a reader has read and checked.
HeaderSummary header_summary_of(const LasHeader& header);

}  // namespace tavrine
