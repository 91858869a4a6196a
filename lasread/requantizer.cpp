#include "lasread/requantizer.h"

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

void Requantizer::set_axis(int axis, double stored, double target) {
    stored_[axis] = stored;
    target_[axis] = target;
    rescale_[axis] = target != 0 && target != stored;
}

const char* Requantizer::apply(PointItemArea& point) const {
    point.stored_x = point.x;
    point.stored_y = point.y;
    point.stored_z = point.z;
    if (rescale_[0] && !requantize(point.x, stored_[0], target_[0])) return "x";
    if (rescale_[1] && !requantize(point.y, stored_[1], target_[1])) return "y";
    if (rescale_[2] && !requantize(point.z, stored_[2], target_[2])) return "z";
    return nullptr;
}

}  // namespace tavrine
