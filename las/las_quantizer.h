#pragma once

#include <cstdint>

namespace tavrine {

// Turns the integer coordinates of a point into coordinates in file units.
struct LasQuantizer {
    double x_scale_factor = 0.01;
    double y_scale_factor = 0.01;
    double z_scale_factor = 0.01;
    double x_offset = 0.0;
    double y_offset = 0.0;
    double z_offset = 0.0;

    double world_x(int32_t c) const { return static_cast<double>(c) * x_scale_factor + x_offset; }
    double world_y(int32_t c) const { return static_cast<double>(c) * y_scale_factor + y_offset; }
    double world_z(int32_t c) const { return static_cast<double>(c) * z_scale_factor + z_offset; }
};

}  // namespace tavrine
