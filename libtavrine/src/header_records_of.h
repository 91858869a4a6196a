#pragma once

#include <vector>

#include "las/las_header.h"
#include "tavrine/header_record.h"

namespace tavrine {

// The VLRs, then the EVLRs, of a header a reader has read; the payloads are
// views into the header, which must outlive them.
std::vector<HeaderRecord> header_records_of(const LasHeader& header);

}  // namespace tavrine
