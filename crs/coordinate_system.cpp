/*
 * Turns what a LAS header or a user's text says of a coordinate system into a name, an EPSG code
 * and one-line WKT, through PROJ. For a header, choose_crs_record() picks the record, the WKT and
 * the GeoTIFF keys are each built into a PROJ object where present, and describe_crs() describes
 * the chosen one. The other object serves only to warn of a disagreement. Builders answer null on
 * failure, which ends as a system with `understood` false or, for a user's text, as none with a
 * reason.
 */
#include "crs/coordinate_system.h"

#include <array>
#include <cstdlib>
#include <string>

#include <proj_experimental.h>

#include "crs/proj_handles.h"

namespace tavrine {

namespace {

// GeoTIFF keys this reader understands, and the code that means "user-defined".
constexpr uint16_t kGeographicType = 2048;
constexpr uint16_t kProjectedType = 3072;
constexpr uint16_t kProjection = 3074;
constexpr uint16_t kLinearUnits = 3076;
constexpr uint16_t kVerticalType = 4096;
constexpr uint16_t kUserDefined = 32767;

// Goes through the whole list, so the last matching entry wins. None means the key is absent or
// stored elsewhere, which callers can tell from a stored 0.
std::optional<uint16_t> key_value(const LasHeader& header, uint16_t key) {
    std::optional<uint16_t> value;
    for (const LasGeoKeyEntry& entry : header.vlr_geo_key_entries)
        // A value stored elsewhere (tag location not 0) is no code of a system.
        if (entry.key_id == key && entry.tiff_tag_location == 0) value = entry.value_offset;
    return value;
}

// Neither 0 (undefined in GeoTIFF) nor the user-defined value can be looked up in the EPSG
// database.
bool is_code(std::optional<uint16_t> value) {
    return value && *value != 0 && *value != kUserDefined;
}

// Null when the database has no such code in the category asked for. The category matters because
// the same number may name a system in one table and an operation in another.
ProjObject from_database(PJ_CONTEXT* context, uint16_t code, PJ_CATEGORY category) {
    const std::string text = std::to_string(code);
    return ProjObject(proj_create_from_database(context, "EPSG", text.c_str(), category, 0, nullptr));
}

// A projected system the keys build from their parts: a geographic system, a
// map projection and a linear unit, each an EPSG code.
ProjObject user_defined_projected(PJ_CONTEXT* context, const LasHeader& header) {
    const auto geographic = key_value(header, kGeographicType);
    const auto projection = key_value(header, kProjection);
    if (!is_code(geographic) || !is_code(projection)) return nullptr;
    ProjObject base = from_database(context, *geographic, PJ_CATEGORY_CRS);
    ProjObject conversion = from_database(context, *projection, PJ_CATEGORY_COORDINATE_OPERATION);
    if (!base || !conversion) return nullptr;
    const char* unit_name = "metre";
    double to_metre = 1.0;
    // Without a unit code the axes stay in metres. A code the database lacks ends the build
    // instead, since falling back to metres would put the coordinates at a wrong scale.
    if (const auto unit = key_value(header, kLinearUnits); is_code(unit)) {
        const std::string code = std::to_string(*unit);
        const char* name = nullptr;
        if (!proj_uom_get_info_from_database(context, "EPSG", code.c_str(), &name, &to_metre, nullptr))
            return nullptr;
        // The context owns this string, so it is handed on and not freed here.
        unit_name = name;
    }
    ProjObject axes(proj_create_cartesian_2D_cs(context, PJ_CART2D_EASTING_NORTHING, unit_name, to_metre));
    if (!axes) return nullptr;
    return ProjObject(proj_create_projected_crs(context, "unnamed", base.get(), conversion.get(), axes.get()));
}

// The projected key decides first, and the geographic key counts alone only when no projected
// system is stated. With projected 32767, geographic 4326 and no projection key the answer is
// null, not EPSG:4326: the points are projected, and reading them as degrees would misplace them.
ProjObject from_geo_keys(PJ_CONTEXT* context, const LasHeader& header) {
    ProjObject horizontal;
    if (const auto projected = key_value(header, kProjectedType); is_code(projected))
        horizontal = from_database(context, *projected, PJ_CATEGORY_CRS);
    else if (projected && *projected == kUserDefined)
        horizontal = user_defined_projected(context, header);
    else if (const auto geographic = key_value(header, kGeographicType); is_code(geographic))
        horizontal = from_database(context, *geographic, PJ_CATEGORY_CRS);
    if (!horizontal) return nullptr;
    const auto vertical_code = key_value(header, kVerticalType);
    if (!is_code(vertical_code)) return horizontal;
    ProjObject vertical = from_database(context, *vertical_code, PJ_CATEGORY_CRS);
    // An unreadable vertical code voids the horizontal part too, so that a file stating a height
    // system is not described as if it had none.
    if (!vertical) return nullptr;
    // Named as the library names "EPSG:H+V" written by a user.
    const std::string name = std::string(proj_get_name(horizontal.get())) + " + " + proj_get_name(vertical.get());
    return ProjObject(proj_create_compound_crs(context, name.c_str(), horizontal.get(), vertical.get()));
}

// Takes the first match that is confident enough and has an EPSG identifier. The list and the
// confidence array are separate allocations with their own release calls, and the array is read by
// the list's index, so both must outlive the loop.
std::optional<int> identified_epsg(PJ_CONTEXT* context, const PJ* crs) {
    int* confidence = nullptr;
    PJ_OBJ_LIST* matches = proj_identify(context, crs, "EPSG", nullptr, &confidence);
    std::optional<int> code;
    if (matches) {
        const int count = proj_list_get_count(matches);
        for (int i = 0; i < count && !code; ++i) {
            // Weaker matches are passed over: confidences of 60 and 25 leave the code empty, while
            // 70 is accepted.
            if (confidence[i] < 70) continue;
            ProjObject match(proj_list_get(context, matches, i));
            const char* authority = match ? proj_get_id_auth_name(match.get(), 0) : nullptr;
            const char* id = match ? proj_get_id_code(match.get(), 0) : nullptr;
            if (authority && id && std::string_view(authority) == "EPSG") code = std::atoi(id);
        }
        proj_list_destroy(matches);
    }
    proj_int_list_destroy(confidence);
    return code;
}

}  // namespace

ProjObject crs_from_text(PJ_CONTEXT* context, std::string_view text) {
    const std::string definition(text);
    // proj_create() also accepts text that describes other objects, such as a transformation
    // pipeline or an ellipsoid; the check below turns those away. The copy above supplies the
    // terminating NUL a string_view may lack.
    ProjObject object(proj_create(context, definition.c_str()));
    if (!object || !proj_is_crs(object.get())) return nullptr;
    return object;
}

CoordinateSystem describe_crs(PJ_CONTEXT* context, const PJ* crs, CrsSource source) {
    CoordinateSystem system;
    system.source = source;
    // A null system still yields a description, with its source set and `understood` false, so
    // callers can pass on a failed parse unchecked.
    if (!crs) return system;
    const std::array<const char*, 2> options = {"MULTILINE=NO", nullptr};
    const char* wkt = proj_as_wkt(context, crs, PJ_WKT2_2019, options.data());
    if (!wkt) return system;
    system.understood = true;
    // Copied because PROJ's string lives no longer than the object it came from, and callers
    // release that object soon after.
    system.wkt = wkt;
    system.name = proj_get_name(crs) ? proj_get_name(crs) : "";
    system.epsg = identified_epsg(context, crs);
    return system;
}

CrsReading read_coordinate_system(const LasHeader& header) {
    CrsReading reading;
    const CrsRecordChoice choice = choose_crs_record(header);
    if (!choice.chosen) return reading;
    // Declared before the objects made in it, so that it is destroyed after them; PROJ objects
    // must not outlive their context.
    ProjContext context = make_proj_context();
    // Both kinds are built although one is chosen, since the comparison further down needs the
    // two.
    ProjObject from_wkt = choice.has_wkt ? crs_from_text(context.get(), choice.wkt) : nullptr;
    ProjObject from_keys = choice.has_geotiff ? from_geo_keys(context.get(), header) : nullptr;
    const bool wkt_chosen = *choice.chosen == CrsSource::wkt;
    const PJ* chosen = wkt_chosen ? from_wkt.get() : from_keys.get();
    reading.system = describe_crs(context.get(), chosen, *choice.chosen);

    if (choice.against_flag)
        reading.warnings.push_back(wkt_chosen
            ? "WARNING: the file has a WKT record but no GeoTIFF keys, although its WKT flag is not set: "
              "its coordinate system is read from the WKT record"
            : "WARNING: the file's WKT flag is set but it has no WKT record: "
              "its coordinate system is read from its GeoTIFF keys");
    // Axis order is left out of the comparison for geographic systems: latitude first in one
    // record and longitude first in the other gives no warning. When either record could not be
    // read there is nothing to compare.
    if (from_wkt && from_keys &&
        !proj_is_equivalent_to_with_ctx(context.get(), from_wkt.get(), from_keys.get(),
                                        PJ_COMP_EQUIVALENT_EXCEPT_AXIS_ORDER_GEOGCRS))
        reading.warnings.push_back(std::string("WARNING: the WKT record ('") + proj_get_name(from_wkt.get()) +
                                   "') and the GeoTIFF keys ('" + proj_get_name(from_keys.get()) +
                                   "') name different coordinate systems: it is read from the " +
                                   (wkt_chosen ? "WKT record" : "GeoTIFF keys"));
    // The system is always set by now, even when its record could not be read, so the dereference
    // holds.
    if (!reading.system->understood)
        reading.warnings.push_back(wkt_chosen
            ? "WARNING: the file's WKT record describes no coordinate system that can be read"
            : "WARNING: the file's GeoTIFF keys describe no coordinate system that can be read "
              "(a user-defined one without the parameters to build it)");
    return reading;
}

std::optional<CoordinateSystem> coordinate_system_from_text(std::string_view text, std::string& why) {
    ProjContext context = make_proj_context();
    ProjObject crs = crs_from_text(context.get(), text);
    if (!crs) {
        why = "names no coordinate system";
        return std::nullopt;
    }
    // The text comes from no file record; `wkt` merely fills the source field, which has no value
    // for that.
    CoordinateSystem system = describe_crs(context.get(), crs.get(), CrsSource::wkt);
    if (!system.understood) {
        why = "names no coordinate system that can be written as WKT";
        return std::nullopt;
    }
    return system;
}

bool coordinate_systems_available() { return true; }

}  // namespace tavrine
