/*
 * Finds which of a header's records state its coordinate system and picks one by the WKT flag,
 * without parsing either. The WKT text is a view into the header's record data, so the header must
 * outlive the choice.
 */
#include "crs/crs_record_choice.h"

#include <algorithm>
#include <span>

namespace tavrine {

namespace {

constexpr std::string_view kProjection = "LASF_Projection";
constexpr uint16_t kWktRecord = 2112;
constexpr uint16_t kWktFlag = 1u << 4;

// Data without a NUL is taken whole, so the view never runs past the record.
std::string_view text_of(std::span<const uint8_t> data) {
    const auto end = std::find(data.begin(), data.end(), uint8_t{0});
    return {reinterpret_cast<const char*>(data.data()), static_cast<size_t>(end - data.begin())};
}

// VLRs first, then EVLRs: the last one read wins, as for the GeoTIFF keys.
template <typename Record>
void find_wkt(const std::vector<Record>& records, CrsRecordChoice& choice) {
    for (const Record& r : records) {
        if (r.record_id != kWktRecord || user_id_text(r.user_id) != kProjection) continue;
        const std::string_view text = text_of(r.data);
        // A blank record counts as absent and does not displace the text of an earlier one.
        if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) continue;
        choice.has_wkt = true;
        choice.wkt = text;
    }
}

}  // namespace

CrsRecordChoice choose_crs_record(const LasHeader& header) {
    CrsRecordChoice choice;
    find_wkt(header.vlrs, choice);
    find_wkt(header.evlrs, choice);
    choice.has_geotiff = header.vlr_geo_keys != nullptr && !header.vlr_geo_key_entries.empty();
    const bool wkt_flag = (header.global_encoding & kWktFlag) != 0;
    // The flagged kind wins if present. With the flag set and only GeoTIFF keys there, this test
    // fails and the next branch picks the keys and sets `against_flag`.
    if (wkt_flag ? choice.has_wkt : choice.has_geotiff) {
        choice.chosen = wkt_flag ? CrsSource::wkt : CrsSource::geotiff;
    } else if (choice.has_wkt || choice.has_geotiff) {
        choice.chosen = choice.has_wkt ? CrsSource::wkt : CrsSource::geotiff;
        choice.against_flag = true;
    }
    return choice;
}

std::string_view crs_source_name(CrsSource source) {
    return source == CrsSource::wkt ? "wkt" : "geotiff";
}

}  // namespace tavrine
