#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "las/las_header.h"
#include "textwrite/world_transform.h"

namespace tavrine {

// What a file's points need to be written in another coordinate system.
struct ReprojectionSetUp {
    std::unique_ptr<WorldTransform> transform;  // none when `error` is set
    std::optional<std::string> error;           // a whole line, "ERROR: ..."
    std::vector<std::string> warnings;          // whole lines, "WARNING: ..."
    // The points the transform and every clone of it could not transform,
    // counted on whichever thread met them.
    std::shared_ptr<std::atomic<int64_t>> untransformed;
};

// The warning for points written as inf; none when every point was transformed.
std::optional<std::string> untransformed_warning(const ReprojectionSetUp& setup);

// From the file's own system, or `from_crs` where given (which overrides the
// file's with a warning), to `to_crs`.
ReprojectionSetUp set_up_reprojection(const LasHeader& header, std::string_view to_crs,
                                      const std::optional<std::string>& from_crs);

// Whether the parse string prints a stored integer coordinate (X, Y or Z),
// which no other coordinate system has.
bool prints_stored_coordinates(std::string_view parse_string);

}  // namespace tavrine
