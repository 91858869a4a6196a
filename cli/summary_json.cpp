#include "cli/summary_json.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "tavrine/header_summary.h"

namespace tavrine {

namespace {

constexpr std::string_view kError = "ERROR: ";

// A system present but not understood keeps its source, with null for what
// could not be said of it.
nlohmann::ordered_json crs_object(const std::optional<CoordinateSystemSummary>& crs) {
    if (!crs) return nullptr;
    nlohmann::ordered_json object;
    object["name"] = crs->understood ? nlohmann::ordered_json(crs->name) : nullptr;
    object["epsg"] = crs->epsg ? nlohmann::ordered_json(*crs->epsg) : nullptr;
    object["wkt"] = crs->understood ? nlohmann::ordered_json(crs->wkt) : nullptr;
    object["source"] = crs->source;
    return object;
}

// JSON has no NaN or infinity, and null would not say which a damaged header
// holds: those are written as the strings "nan", "inf" and "-inf".
nlohmann::ordered_json number(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return value;
}

nlohmann::ordered_json summary_object(const HeaderSummary& s) {
    return {
        {"version_major", s.version_major},
        {"version_minor", s.version_minor},
        {"global_encoding", s.global_encoding},
        {"system_identifier", s.system_identifier},
        {"generating_software", s.generating_software},
        {"file_creation_day", s.file_creation_day},
        {"file_creation_year", s.file_creation_year},
        {"point_data_format", s.point_data_format},
        {"point_data_record_length", s.point_data_record_length},
        {"number_of_point_records", s.number_of_point_records},
        {"x_scale_factor", number(s.x_scale_factor)},
        {"y_scale_factor", number(s.y_scale_factor)},
        {"z_scale_factor", number(s.z_scale_factor)},
        {"x_offset", number(s.x_offset)},
        {"y_offset", number(s.y_offset)},
        {"z_offset", number(s.z_offset)},
        {"min_x", number(s.min_x)},
        {"min_y", number(s.min_y)},
        {"min_z", number(s.min_z)},
        {"max_x", number(s.max_x)},
        {"max_y", number(s.max_y)},
        {"max_z", number(s.max_z)},
        {"crs", crs_object(s.crs)},
    };
}

}  // namespace

std::string summary_json_line(std::string_view path, bool found_in_folder, bool& ok) {
    nlohmann::ordered_json line = {{"path", std::string(path)}};
    // The reader's lines reach standard error, as for any other reader; the
    // first error among them is also the JSON's.
    const HeaderReading reading = read_header_summary(path, found_in_folder, true);
    std::optional<std::string_view> first_error;
    for (const std::string& message : reading.messages) {
        const std::string text = message + '\n';
        std::fwrite(text.data(), 1, text.size(), stderr);
        if (!first_error && message.starts_with(kError)) first_error = std::string_view(message).substr(kError.size());
    }
    ok = reading.summary.has_value();
    if (reading.summary) {
        line.update(summary_object(*reading.summary));
    } else if (!reading.open_failure.empty()) {
        line["error"] = "cannot open file: " + reading.open_failure;
    } else {
        line["error"] = std::string(first_error.value_or("cannot read file"));
    }
    // Paths and header texts are bytes, not necessarily UTF-8: a stray byte
    // becomes U+FFFD instead of an exception.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace tavrine
