/*
 * Layers re-quantizing over the base reader: opening swaps the header's scale factors for the
 * targets, and each point read afterwards is converted to match. The offsets stay as they are, so
 * from 0.01 to 0.001 a raw 1234 becomes 12340.
 */
#include "lasread/rescaling_las_file_reader.h"

#include <cinttypes>

namespace tavrine {

RescalingLasFileReader::RescalingLasFileReader(double x_scale_factor, double y_scale_factor,
                                               double z_scale_factor, MessageSink& messages)
    : LasFileReader(messages),
      target_x_scale_factor_(x_scale_factor),
      target_y_scale_factor_(y_scale_factor),
      target_z_scale_factor_(z_scale_factor) {}

RescalingLasFileReader::~RescalingLasFileReader() = default;

bool RescalingLasFileReader::open(std::unique_ptr<ByteStreamIn> stream) {
    if (!LasFileReader::open(std::move(stream))) return false;
    // Clears what an earlier file left behind, so the reader can be opened again.
    out_of_range_ = false;
    requantizer_ = Requantizer{};
    double* scale_factors[3] = {&header.x_scale_factor, &header.y_scale_factor, &header.z_scale_factor};
    const double targets[3] = {target_x_scale_factor_, target_y_scale_factor_, target_z_scale_factor_};
    for (int axis = 0; axis < 3; ++axis) {
        // Must come before the header is overwritten, since the requantizer needs the stored
        // factor; the condition below mirrors set_axis, keeping header and points in step.
        requantizer_.set_axis(axis, *scale_factors[axis], targets[axis]);
        if (targets[axis] != 0 && targets[axis] != *scale_factors[axis]) *scale_factors[axis] = targets[axis];
    }
    return true;
}

bool RescalingLasFileReader::read_next_point() {
    // Keeps the failure final: without it, the next call would read on past the bad point and the
    // error line could repeat.
    if (out_of_range_) return false;
    if (!LasFileReader::read_next_point()) return false;
    // From 0.01 to 0.001, a raw 300000000 would become 3000000000, above the 32-bit limit of
    // 2147483647. The point may then be half converted, so it is not delivered.
    if (const char* axis = requantizer_.apply(point)) [[unlikely]] {
        messages().format_line(
            "ERROR: %s coordinate of point %" PRId64 " does not fit in 32 bits at the new scale factor. reading stops",
            axis, points_read - 1);
        out_of_range_ = true;
        return false;
    }
    return true;
}

}  // namespace tavrine
