#pragma once

#include <array>

namespace tavrine {

// The colour of a height `t` of a range, 0 the lowest and 1 the highest
// (clamped), as maps draw land: blue and green low, then yellow, brown and
// white at the top. Red, green and blue from 0 to 255.
std::array<float, 3> height_colour(float t);

}  // namespace tavrine
