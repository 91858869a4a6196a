#include "height_palette.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tavrine {

namespace {

struct Stop {
    float at;
    float red, green, blue;
};

// The stops of the terrain ramp that examples/top_view.py draws with, so that
// the picture and the example's look alike.
constexpr Stop kStops[] = {
    {0.00f, 51, 51, 153},  {0.15f, 0, 153, 255},   {0.25f, 0, 204, 102},
    {0.50f, 255, 255, 153}, {0.75f, 128, 92, 84}, {1.00f, 255, 255, 255},
};

}  // namespace

std::array<float, 3> height_colour(float t) {
    // NaN goes to the lowest colour rather than through the comparisons below.
    t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
    const Stop* upper = std::upper_bound(std::begin(kStops) + 1, std::end(kStops) - 1, t,
                                         [](float value, const Stop& stop) { return value < stop.at; });
    const Stop& lower = upper[-1];
    const float f = (t - lower.at) / (upper->at - lower.at);
    return {lower.red + f * (upper->red - lower.red), lower.green + f * (upper->green - lower.green),
            lower.blue + f * (upper->blue - lower.blue)};
}

}  // namespace tavrine
