/*
 * Copies a reading's coordinate system into the public summary, with its source as text; without a
 * system the result is nullopt, and the reading's warnings are left to the caller.
 */
#include "crs_summary_of.h"

#include <string>

namespace tavrine {

std::optional<CoordinateSystemSummary> crs_summary_of(const CrsReading& reading) {
    if (!reading.system) return std::nullopt;
    const CoordinateSystem& system = *reading.system;
    return CoordinateSystemSummary{.source = std::string(crs_source_name(system.source)),
                                   .understood = system.understood,
                                   .name = system.name,
                                   .epsg = system.epsg,
                                   .wkt = system.wkt};
}

}  // namespace tavrine
