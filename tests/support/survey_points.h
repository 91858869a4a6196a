#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/support/las_file_builder.h"

namespace tavrine {

// Points of a square tile of `side` metres as an airborne scanner leaves
// them: scan lines from west to east and back, line after line northward,
// over hills with a winding river valley, coloured as a photograph would
// show them (water blue, meadows green, slopes brown, tops pale) in 16 bits,
// classified ground (2) or water (9). Coordinates are raw for scale factors
// of 0.01 and offsets of 0, from (0, 0) at the south-west corner. The same
// count and seed give the same points.
std::vector<LasBuilderPoint> survey_points(size_t count, uint32_t seed, double side = 1000.0);

}  // namespace tavrine
