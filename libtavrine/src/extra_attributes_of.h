#pragma once

#include <vector>

#include "las/las_header.h"
#include "tavrine/extra_attribute.h"

namespace tavrine {

// The attributes the Extra Bytes record of a header a reader has read describes.
std::vector<ExtraAttribute> extra_attributes_of(const LasHeader& header);

}  // namespace tavrine
