#pragma once

#include <optional>
#include <string_view>

#include "las/las_header.h"

namespace tavrine {

// Which of a file's records states its coordinate system.
enum class CrsSource { wkt, geotiff };

// The records a file holds for its coordinate system, and the one the
// global encoding's WKT flag says to read: with the flag the WKT record,
// without it the GeoTIFF keys; where only the other kind is there, that one.
struct CrsRecordChoice {
    std::optional<CrsSource> chosen;  // none: the file holds neither
    bool has_wkt = false;
    bool has_geotiff = false;
    bool against_flag = false;  // only the kind the flag does not name was there
    // The last WKT record's text, up to its first NUL (a view into the header).
    std::string_view wkt;
};

CrsRecordChoice choose_crs_record(const LasHeader& header);

std::string_view crs_source_name(CrsSource source);  // "wkt" or "geotiff"

}  // namespace tavrine
