#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "decode/items/rgb12_shared.h"

namespace tavrine {

// Colours as a camera draped over a point cloud gives them: a slow walk
// through colour space with noise, patches of grey (green and blue equal to
// red), runs of one colour, and saturated patches at 0 and 255 in every
// channel. 16-bit channels whose high byte moves too (the low byte scaled by
// 257 now and then). Deterministic for a given seed.
std::vector<Rgb12Item::Bytes> rgb12_random_walk(size_t count, uint32_t seed);

}  // namespace tavrine
