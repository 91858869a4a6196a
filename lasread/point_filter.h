#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "las/las_header.h"
#include "las/las_point.h"
#include "lasread/point_selection.h"
#include "lasread/requantizer.h"

namespace tavrine {

// A selection settled for one file: which of its fields each test reads
// (the class byte of formats 6 to 10 or the 5-bit class of formats 0 to 5,
// their return fields), and the scale factors and offsets that make world
// coordinates of the stored ones, so that the loop over the points only
// compares. Every copy tests alike; the `every` count is its user's.
class PointFilter {
public:
    // For points bound like `point` to the items of the file `header`
    // describes. The header's scale factors and offsets are copied. With a
    // `requantizer` that changes anything, the coordinates tested are those
    // the file stores, at its own scale factors, not the re-quantized ones.
    PointFilter(const PointSelection& selection, const LasHeader& header, const LasPoint& point,
                const Requantizer* requantizer = nullptr);

    // Why the file cannot be read with this selection, as the file's error
    // line ("ERROR: ..."); none when it can.
    std::optional<std::string> refusal() const;

    // Whether the point passes every test but `every`.
    bool passes(const PointItemArea& point) const {
        const uint8_t klass = extended_ ? point.extended_classification : point.classification();
        if (classes_ && !(*classes_)[klass]) return false;
        if (drop_classes_ && (*drop_classes_)[klass]) return false;
        if (returns_ != PointSelection::Returns::any && !returns_pass(point)) return false;
        if (drop_flags_ != 0 && (flags_of(point) & drop_flags_) != 0) return false;
        if (!areas_.empty() && !in_an_area(point)) return false;
        if (z_range_) {
            const double z = static_cast<double>(stored_ ? point.stored_z : point.z) * z_scale_ + z_offset_;
            if (!(z >= z_range_->min && z <= z_range_->max)) return false;
        }
        if (time_range_ && !(point.gps_time >= time_range_->min && point.gps_time <= time_range_->max)) return false;
        return true;
    }
    // Of the points that pass, those at these places (from 0) are kept.
    bool keeps_passed(int64_t passed_index) const { return passed_index % every_ == 0; }
    int64_t every() const { return every_; }

private:
    bool returns_pass(const PointItemArea& point) const;
    uint8_t flags_of(const PointItemArea& point) const {
        // Formats 0 to 5 have no overlap flag: their record keeps synthetic,
        // key-point and withheld in the top bits of the class byte.
        return extended_ ? point.extended_classification_flags() : static_cast<uint8_t>(point.classification_byte >> 5);
    }
    bool in_an_area(const PointItemArea& point) const;

    bool extended_ = false;
    bool has_gps_time_ = false;
    bool stored_ = false;  // test stored_x, stored_y, stored_z
    std::optional<std::bitset<256>> classes_;
    std::optional<std::bitset<256>> drop_classes_;
    PointSelection::Returns returns_ = PointSelection::Returns::any;
    std::bitset<16> return_numbers_;
    uint8_t drop_flags_ = 0;
    std::vector<SelectionArea> areas_;
    std::optional<ValueRange> z_range_;
    std::optional<ValueRange> time_range_;
    int64_t every_ = 1;
    double x_scale_ = 1, y_scale_ = 1, z_scale_ = 1;
    double x_offset_ = 0, y_offset_ = 0, z_offset_ = 0;
};

// The filter's state in one pass over a file's points in order: how many
// passed before, so that `every` counts per file whatever cut the pass into
// units. Points read and kept are what a run reports.
struct FilterCount {
    int64_t read = 0;
    int64_t passed = 0;
    int64_t kept = 0;

    // Counts the point and answers whether it is kept.
    bool take(const PointFilter& filter, const PointItemArea& point) {
        ++read;
        if (!filter.passes(point)) return false;
        const bool kept_now = filter.keeps_passed(passed++);
        kept += kept_now ? 1 : 0;
        return kept_now;
    }
};

}  // namespace tavrine
