/*
 * Stands in for the PROJ-based code with the same functions: a file's choice of record is still
 * reported, but systems stay not understood, and requests to read a text or make a transformation
 * fail with a reason.
 */
#include "crs/coordinate_system.h"
#include "crs/point_reprojection.h"

// A build without the coordinate library: a file's system is present but not
// read, and nothing is transformed.
namespace tavrine {

CrsReading read_coordinate_system(const LasHeader& header) {
    CrsReading reading;
    const CrsRecordChoice choice = choose_crs_record(header);
    if (choice.chosen) {
        // Emplaced with its defaults, so `understood` stays false and the name and WKT empty.
        reading.system.emplace();
        reading.system->source = *choice.chosen;
    }
    return reading;
}

std::optional<CoordinateSystem> coordinate_system_from_text(std::string_view, std::string& why) {
    why = kNoCoordinateLibrary;
    return std::nullopt;
}

bool coordinate_systems_available() { return false; }

// Defined though empty, because the unique_ptr holding it needs a complete type to destroy.
struct PointReprojection::State {};

PointReprojection::~PointReprojection() = default;

std::unique_ptr<PointReprojection> PointReprojection::clone() const { return nullptr; }

void PointReprojection::transform(std::span<double>, std::span<double>, std::span<double>) {}

void PointReprojection::transform_point(double&, double&, double&) {}

std::unique_ptr<PointReprojection> PointReprojection::make(std::string_view, std::string_view, std::string& why) {
    why = kNoCoordinateLibrary;
    return nullptr;
}

}  // namespace tavrine
