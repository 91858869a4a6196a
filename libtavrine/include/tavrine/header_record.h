#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tavrine {

// One variable length record of a file, as it stores it: those after the
// header (VLRs), then, from LAS 1.4 on, the extended ones after the points
// (EVLRs). The coordinate reference system lives in such records: user id
// "LASF_Projection", record 2112 (WKT text) or 34735 to 34737 (GeoTIFF keys,
// their double and ASCII parameters).
struct HeaderRecord {
    std::string user_id;      // at most 16 bytes, up to the first NUL
    uint16_t record_id = 0;
    std::string description;  // at most 32 bytes, up to the first NUL
    // The record's bytes, as far as the file holds them; a view into the
    // reader, valid while the Reader that gave it lives.
    std::span<const uint8_t> payload{};
    bool extended = false;    // an EVLR
};

}  // namespace tavrine
