#pragma once

#include <optional>

#include "crs/coordinate_system.h"
#include "tavrine/header_summary.h"

namespace tavrine {

// The public view of what a file's records say of its coordinate system.
std::optional<CoordinateSystemSummary> crs_summary_of(const CrsReading& reading);

}  // namespace tavrine
