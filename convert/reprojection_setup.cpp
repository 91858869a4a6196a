/*
 * Builds the point transform for one file and counts the points it cannot place. The source system
 * comes from the option if given, else from the file's header, and the set-up ends with either an
 * error or a transform. The transform and its clones add to one shared counter, which the set-up
 * also holds so that the warning can be made once the points are done.
 */
#include "convert/reprojection_setup.h"

#include <cmath>

#include "crs/coordinate_system.h"
#include "crs/point_reprojection.h"

namespace tavrine {

namespace {

class Reprojection final : public WorldTransform {
public:
    Reprojection(std::unique_ptr<PointReprojection> points, std::shared_ptr<std::atomic<int64_t>> untransformed)
        : points_(std::move(points)), untransformed_(std::move(untransformed)) {}

    void apply(double& x, double& y, double& z) override {
        points_->transform_point(x, y, z);
        // Only x and y decide: a point with just a non-finite z is not counted. Relaxed order is
        // enough, as the counter guards no other data.
        if (!std::isfinite(x) || !std::isfinite(y)) [[unlikely]]
            untransformed_->fetch_add(1, std::memory_order_relaxed);
    }
    // The clone gets its own point transform but the same counter, so the total covers the clones'
    // points too.
    std::unique_ptr<WorldTransform> clone() const override {
        return std::make_unique<Reprojection>(points_->clone(), untransformed_);
    }
    int horizontal_decimal_shift() const override { return points_->horizontal_decimal_shift(); }
    bool transforms_height() const override { return points_->transforms_height(); }
    bool horizontal_in_degrees() const override { return points_->horizontal_in_degrees(); }

private:
    std::unique_ptr<PointReprojection> points_;
    std::shared_ptr<std::atomic<int64_t>> untransformed_;
};

}  // namespace

ReprojectionSetUp set_up_reprojection(const LasHeader& header, std::string_view to_crs,
                                      const std::optional<std::string>& from_crs) {
    ReprojectionSetUp setup;
    std::string source;
    const CrsReading reading = read_coordinate_system(header);
    // The option wins even over a system the file states in full, and the reading's own warnings
    // are then left out; without the option they are kept, also when an error follows.
    if (from_crs) {
        source = *from_crs;
        if (reading.system)
            setup.warnings.push_back(reading.system->understood
                                         ? "WARNING: --from-crs overrides the file's coordinate system '" +
                                               reading.system->name + "'."
                                         : std::string("WARNING: --from-crs overrides the file's coordinate system."));
    } else {
        setup.warnings = reading.warnings;
        if (!reading.system) {
            setup.error = "ERROR: the file states no coordinate system: --from-crs names the one its points are in.";
            return setup;
        }
        if (!reading.system->understood) {
            setup.error =
                "ERROR: the file's coordinate system cannot be read: --from-crs names the one its points are in.";
            return setup;
        }
        source = reading.system->wkt;
    }
    std::string why;
    std::unique_ptr<PointReprojection> points = PointReprojection::make(source, to_crs, why);
    if (!points) {
        setup.error = "ERROR: cannot transform the points: " + why + ".";
        return setup;
    }
    setup.untransformed = std::make_shared<std::atomic<int64_t>>(0);
    setup.transform = std::make_unique<Reprojection>(std::move(points), setup.untransformed);
    return setup;
}

std::optional<std::string> untransformed_warning(const ReprojectionSetUp& setup) {
    // The counter is null when the set-up ended in an error, which counts as zero.
    const int64_t count = setup.untransformed ? setup.untransformed->load() : 0;
    if (count == 0) return std::nullopt;
    return "WARNING: " + std::to_string(count) + (count == 1 ? " point lies" : " points lie") +
           " where the coordinate systems give no position: written as inf.";
}

// Case matters: "xyz" gives false, "xyZ" gives true.
bool prints_stored_coordinates(std::string_view parse_string) {
    return parse_string.find_first_of("XYZ") != std::string_view::npos;
}

}  // namespace tavrine
