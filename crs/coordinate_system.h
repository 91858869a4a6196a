#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crs/crs_record_choice.h"
#include "las/las_header.h"

namespace tavrine {

// A coordinate system as the coordinate library names it.
struct CoordinateSystem {
    CrsSource source = CrsSource::wkt;
    // False for a system that is present but could not be read (a
    // user-defined one without the parameters to build it, WKT that does not
    // parse): then name and wkt are empty and epsg is none.
    bool understood = false;
    std::string name;
    std::optional<int> epsg;  // the EPSG code identified with a confidence of 70 or more
    std::string wkt;          // WKT2 (2019) on one line
};

// What a file says of its coordinate system.
struct CrsReading {
    std::optional<CoordinateSystem> system;  // none: the file states no system
    std::vector<std::string> warnings;       // whole lines, "WARNING: ..."
};

CrsReading read_coordinate_system(const LasHeader& header);

// A system as a user writes it: an authority code (EPSG:4326, EPSG:25832+5783),
// WKT, PROJJSON or a PROJ string. None, with why, when it names no system.
std::optional<CoordinateSystem> coordinate_system_from_text(std::string_view text, std::string& why);

// False where this build has no coordinate library: nothing is read and
// nothing transformed.
bool coordinate_systems_available();

}  // namespace tavrine
