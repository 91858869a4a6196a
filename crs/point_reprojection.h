#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrine {

// Why a build without the coordinate library transforms nothing.
inline constexpr std::string_view kNoCoordinateLibrary =
    "this build of tavrine has no coordinate library: --to-crs and --from-crs are not available";

// The transformation of points from one coordinate system to another, as
// the coordinate library chooses it offline, easting (longitude) first. One
// object serves one thread: clone() gives another thread its own.
class PointReprojection {
public:
    // `source` and `target` as coordinate_system_from_text takes them. None,
    // with why, when either names no system or no transformation joins them.
    static std::unique_ptr<PointReprojection> make(std::string_view source, std::string_view target,
                                                   std::string& why);
    ~PointReprojection();
    PointReprojection(const PointReprojection&) = delete;
    PointReprojection& operator=(const PointReprojection&) = delete;

    std::unique_ptr<PointReprojection> clone() const;

    // Transforms the points in place, as 3-D coordinates; z is given the
    // transformed height only where both systems have a vertical part, and
    // keeps the file's otherwise. A point that cannot be transformed is set
    // to infinity.
    void transform(std::span<double> x, std::span<double> y, std::span<double> z);
    // The same for one point.
    void transform_point(double& x, double& y, double& z);

    // How many more decimals x and y need in the target: 5 from metres or
    // feet to degrees (1 m is about 1e-5 degree), -5 the other way, else 0.
    int horizontal_decimal_shift() const { return decimal_shift_; }
    bool transforms_height() const { return transforms_height_; }
    bool horizontal_in_degrees() const { return in_degrees_; }

    struct State;
    // Made by make() and clone() only: outside, no State can be had.
    PointReprojection(std::unique_ptr<State> state, int decimal_shift, bool transforms_height, bool in_degrees);

private:
    std::unique_ptr<State> state_;
    int decimal_shift_ = 0;
    bool transforms_height_ = false;
    bool in_degrees_ = false;
    std::vector<double> height_;  // the file's heights, while z is transformed alongside
};

}  // namespace tavrine
