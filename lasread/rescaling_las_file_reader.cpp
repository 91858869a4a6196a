#include "lasread/rescaling_las_file_reader.h"

#include <cinttypes>
#include <cstdio>

namespace tavrine {

namespace {

// c × stored ÷ target, rounded half away from zero; false when the result is
// not a 32-bit integer (including NaN from an unusable scale factor).
// Example: -5 from 0.01 to 0.02 is -2.5, which rounds to -3.
bool requantize(int32_t& c, double stored, double target) {
    const double q = static_cast<double>(c) * stored / target;
    const double r = q >= 0 ? q + 0.5 : q - 0.5;
    if (!(r > -2147483649.0 && r < 2147483648.0)) return false;
    c = static_cast<int32_t>(r);
    return true;
}

}  // namespace

RescalingLasFileReader::RescalingLasFileReader(double x_scale_factor, double y_scale_factor,
                                               double z_scale_factor)
    : target_x_scale_factor_(x_scale_factor),
      target_y_scale_factor_(y_scale_factor),
      target_z_scale_factor_(z_scale_factor) {}

RescalingLasFileReader::~RescalingLasFileReader() = default;

bool RescalingLasFileReader::open(std::unique_ptr<ByteStreamIn> stream) {
    if (!LasFileReader::open(std::move(stream))) return false;
    rescale_x_ = rescale_y_ = rescale_z_ = false;
    out_of_range_ = false;
    stored_x_scale_factor_ = header.x_scale_factor;
    stored_y_scale_factor_ = header.y_scale_factor;
    stored_z_scale_factor_ = header.z_scale_factor;
    if (target_x_scale_factor_ != 0 && target_x_scale_factor_ != header.x_scale_factor) {
        header.x_scale_factor = target_x_scale_factor_;
        rescale_x_ = true;
    }
    if (target_y_scale_factor_ != 0 && target_y_scale_factor_ != header.y_scale_factor) {
        header.y_scale_factor = target_y_scale_factor_;
        rescale_y_ = true;
    }
    if (target_z_scale_factor_ != 0 && target_z_scale_factor_ != header.z_scale_factor) {
        header.z_scale_factor = target_z_scale_factor_;
        rescale_z_ = true;
    }
    return true;
}

bool RescalingLasFileReader::read_next_point() {
    if (out_of_range_) return false;
    if (!LasFileReader::read_next_point()) return false;
    const char* axis = nullptr;
    if (rescale_x_ && !requantize(point.x, stored_x_scale_factor_, target_x_scale_factor_))
        axis = "x";
    else if (rescale_y_ && !requantize(point.y, stored_y_scale_factor_, target_y_scale_factor_))
        axis = "y";
    else if (rescale_z_ && !requantize(point.z, stored_z_scale_factor_, target_z_scale_factor_))
        axis = "z";
    if (axis != nullptr) [[unlikely]] {
        std::fprintf(stderr,
                     "ERROR: %s coordinate of point %" PRId64
                     " does not fit in 32 bits at the new scale factor. reading stops\n",
                     axis, points_read - 1);
        out_of_range_ = true;
        return false;
    }
    return true;
}

}  // namespace tavrine
