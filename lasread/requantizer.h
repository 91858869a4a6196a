#pragma once

#include <cstdint>

#include "las/las_point.h"

namespace tavrine {

// Re-quantizes x, y and z from the scale factors a file stores to chosen
// ones. Copyable, so that every thread reading the file can hold its own.
class Requantizer {
public:
    // Per axis: the stored and the target scale factor; a target of 0, or
    // one equal to the stored factor, leaves that axis alone.
    void set_axis(int axis, double stored, double target);
    bool changes_anything() const { return rescale_[0] || rescale_[1] || rescale_[2]; }
    // The scale factor the file stores for the axis (0 x, 1 y, 2 z).
    double stored_scale(int axis) const { return stored_[axis]; }

    // Null when every coordinate of the point fits at the new scale (the
    // point is then re-quantized, its stored coordinates kept in stored_x,
    // stored_y and stored_z); otherwise the name of the first axis that
    // does not, with the point left partly re-quantized.
    const char* apply(PointItemArea& point) const;

private:
    double stored_[3] = {0, 0, 0};
    double target_[3] = {0, 0, 0};
    bool rescale_[3] = {false, false, false};
};

}  // namespace tavrine
