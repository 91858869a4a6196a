/*
 * Settles a selection and one file's header into plain values once, so the loop over the points
 * only compares. The constructor picks the record layout, copies the tests and chooses the scale
 * factors. A caller can then ask for a refusal, after which the per-point tests in the class hand
 * returns and areas to the two helpers here.
 */
#include "lasread/point_filter.h"

#include <algorithm>

#include "las/compression_item.h"

namespace tavrine {

PointFilter::PointFilter(const PointSelection& selection, const LasHeader& header, const LasPoint& point,
                         const Requantizer* requantizer)
    : extended_(std::any_of(point.items.begin(), point.items.end(),
                            [](const CompressionItem& item) { return item.type == CompressionItem::POINT14; })),
      has_gps_time_(point.has_gps_time),
      classes_(selection.classes),
      drop_classes_(selection.drop_classes),
      returns_(selection.returns),
      return_numbers_(selection.return_numbers),
      drop_flags_(selection.drop_flags),
      areas_(selection.areas),
      z_range_(selection.z_range),
      time_range_(selection.time_range),
      every_(std::max<int64_t>(selection.every, 1)),
      x_scale_(header.x_scale_factor),
      y_scale_(header.y_scale_factor),
      z_scale_(header.z_scale_factor),
      x_offset_(header.x_offset),
      y_offset_(header.y_offset),
      z_offset_(header.z_offset) {
    // A class byte shifted right by 5 leaves only bits 0 to 2, so overlap (8) can't match there.
    // With overlap alone selected the mask becomes 0 and the flag test is skipped.
    if (!extended_) drop_flags_ &= static_cast<uint8_t>(~PointSelection::overlap);
    if (requantizer != nullptr && requantizer->changes_anything()) {
        stored_ = true;
        // Stored integers pair with the stored scale factors; the header's offsets stay in use for
        // both cases.
        x_scale_ = requantizer->stored_scale(0);
        y_scale_ = requantizer->stored_scale(1);
        z_scale_ = requantizer->stored_scale(2);
    }
}

std::optional<std::string> PointFilter::refusal() const {
    if (time_range_ && !has_gps_time_) {
        return std::string("ERROR: --time-range needs the points' GPS time, which this file's point format lacks.");
    }
    return std::nullopt;
}

bool PointFilter::returns_pass(const PointItemArea& point) const {
    const uint8_t number = extended_ ? point.extended_return_number() : point.return_number();
    const uint8_t count = extended_ ? point.extended_number_of_returns() : point.number_of_returns();
    switch (returns_) {
        case PointSelection::Returns::any: return true;
        case PointSelection::Returns::first: return number == 1;
        case PointSelection::Returns::last: return number == count;
        case PointSelection::Returns::single: return count == 1;
        // The mask keeps the index below 16, since the bitset's operator[] checks no bounds.
        case PointSelection::Returns::listed: return return_numbers_[number & 0x0F];
    }
    return true;
}

bool PointFilter::in_an_area(const PointItemArea& point) const {
    // A stored x of 12345 with scale 0.01 and offset 1000 gives 1123.45.
    const double x = static_cast<double>(stored_ ? point.stored_x : point.x) * x_scale_ + x_offset_;
    const double y = static_cast<double>(stored_ ? point.stored_y : point.y) * y_scale_ + y_offset_;
    for (const SelectionArea& area : areas_) {
        if (area.holds(x, y)) return true;
    }
    return false;
}

}  // namespace tavrine
