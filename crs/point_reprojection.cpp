/*
 * Transforms point coordinates from one system to another through a PROJ operation that make()
 * builds once and transform() or transform_point() then applies. make() also works out whether
 * heights take part and how many decimals the output needs more or fewer. Each object owns its own
 * context, and clone() makes an independent one for another thread.
 */
#include "crs/point_reprojection.h"

#include <algorithm>

#include "crs/proj_handles.h"

namespace tavrine {

struct PointReprojection::State {
    // Must stay before `operation`: members are destroyed in reverse order, and the operation
    // needs its context until it is gone.
    ProjContext context;
    ProjObject operation;
};

namespace {

// The horizontal part of a system: a compound system's first, a bound
// system's source.
ProjObject horizontal_part(PJ_CONTEXT* context, const PJ* crs) {
    // Recurses because the kinds nest: a compound system whose first part is a bound one is
    // unwrapped twice before its base system is cloned.
    switch (proj_get_type(crs)) {
        case PJ_TYPE_COMPOUND_CRS: {
            ProjObject first(proj_crs_get_sub_crs(context, crs, 0));
            return first ? horizontal_part(context, first.get()) : nullptr;
        }
        case PJ_TYPE_BOUND_CRS: {
            ProjObject source(proj_get_source_crs(context, crs));
            return source ? horizontal_part(context, source.get()) : nullptr;
        }
        default:
            return ProjObject(proj_clone(context, crs));
    }
}

bool in_degrees(PJ_CONTEXT* context, const PJ* crs) {
    ProjObject horizontal = horizontal_part(context, crs);
    if (!horizontal) return false;
    const PJ_TYPE type = proj_get_type(horizontal.get());
    return type == PJ_TYPE_GEOGRAPHIC_2D_CRS || type == PJ_TYPE_GEOGRAPHIC_3D_CRS;
}

// Geographic 3D and geocentric systems count as well, since their third coordinate is part of the
// system without a separate vertical one.
bool has_vertical_part(PJ_CONTEXT* context, const PJ* crs) {
    switch (proj_get_type(crs)) {
        case PJ_TYPE_COMPOUND_CRS:
        case PJ_TYPE_VERTICAL_CRS:
        case PJ_TYPE_GEOGRAPHIC_3D_CRS:
        case PJ_TYPE_GEOCENTRIC_CRS:
            return true;
        case PJ_TYPE_BOUND_CRS: {
            ProjObject source(proj_get_source_crs(context, crs));
            return source && has_vertical_part(context, source.get());
        }
        default:
            return false;
    }
}

}  // namespace

PointReprojection::PointReprojection(std::unique_ptr<State> state, int decimal_shift, bool transforms_height,
                                     bool in_degrees)
    : state_(std::move(state)),
      decimal_shift_(decimal_shift),
      transforms_height_(transforms_height),
      in_degrees_(in_degrees) {}

PointReprojection::~PointReprojection() = default;

std::unique_ptr<PointReprojection> PointReprojection::make(std::string_view source, std::string_view target,
                                                           std::string& why) {
    auto state = std::make_unique<State>();
    state->context = make_proj_context();
    PJ_CONTEXT* context = state->context.get();
    ProjObject from = crs_from_text(context, source);
    if (!from) {
        why = "the source coordinate system cannot be read";
        return nullptr;
    }
    ProjObject to = crs_from_text(context, target);
    if (!to) {
        why = "the target coordinate system cannot be read";
        return nullptr;
    }
    ProjObject operation(proj_create_crs_to_crs_from_pj(context, from.get(), to.get(), nullptr, nullptr));
    // Makes the operation take and give easting or longitude first, whatever order the systems
    // define; without it EPSG:4326 would expect latitude in x. The new operation is made before
    // reset() releases the old one.
    if (operation) operation.reset(proj_normalize_for_visualization(context, operation.get()));
    if (!operation) {
        why = std::string("no transformation from '") + proj_get_name(from.get()) + "' to '" +
              proj_get_name(to.get()) + "' can be made";
        return nullptr;
    }
    state->operation = std::move(operation);
    const bool from_degrees = in_degrees(context, from.get());
    const bool to_degrees = in_degrees(context, to.get());
    // Metres to degrees gives 5, the reverse -5, and like to like 0. A degree of latitude is about
    // 111 km, so 0.01 m corresponds to roughly 0.0000001 degrees, five decimals more.
    const int shift = from_degrees == to_degrees ? 0 : (to_degrees ? 5 : -5);
    // Both ends must define heights; with only one, there is nothing to convert from or to.
    const bool height = has_vertical_part(context, from.get()) && has_vertical_part(context, to.get());
    return std::make_unique<PointReprojection>(std::move(state), shift, height, to_degrees);
}

std::unique_ptr<PointReprojection> PointReprojection::clone() const {
    auto state = std::make_unique<State>();
    state->context = make_proj_context();
    // The operation is cloned into the new context, not shared, because a PROJ context must not be
    // used by two threads at once.
    state->operation.reset(proj_clone(state->context.get(), state_->operation.get()));
    return std::make_unique<PointReprojection>(std::move(state), decimal_shift_, transforms_height_,
                                               in_degrees_);
}

void PointReprojection::transform(std::span<double> x, std::span<double> y, std::span<double> z) {
    const size_t n = std::min({x.size(), y.size(), z.size()});
    if (n == 0) return;
    // PROJ may write to z even when heights take no part, so they are saved here and put back
    // after the call. The buffer is a member, kept between calls, so one object serves one thread
    // at a time.
    if (!transforms_height_) height_.assign(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(n));
    proj_trans_generic(state_->operation.get(), PJ_FWD, x.data(), sizeof(double), n, y.data(), sizeof(double), n,
                       z.data(), sizeof(double), n, nullptr, 0, 0);
    if (!transforms_height_) std::copy(height_.begin(), height_.end(), z.begin());
}

}  // namespace tavrine

namespace tavrine {

void PointReprojection::transform_point(double& x, double& y, double& z) {
    PJ_COORD coordinate = proj_coord(x, y, z, 0);
    // A point that cannot be transformed comes back as HUGE_VAL, which is infinity, in x and y; z
    // keeps its value unless heights are transformed.
    coordinate = proj_trans(state_->operation.get(), PJ_FWD, coordinate);
    x = coordinate.xyzt.x;
    y = coordinate.xyzt.y;
    if (transforms_height_) z = coordinate.xyzt.z;
}

}  // namespace tavrine
