#include "cli/summary_json.h"

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "convert/file_summary.h"
#include "las/message_sink.h"

namespace tavrine {

namespace {

nlohmann::ordered_json summary_object(const FileSummary& s) {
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
        {"x_scale_factor", s.x_scale_factor},
        {"y_scale_factor", s.y_scale_factor},
        {"z_scale_factor", s.z_scale_factor},
        {"x_offset", s.x_offset},
        {"y_offset", s.y_offset},
        {"z_offset", s.z_offset},
        {"min_x", s.min_x},
        {"min_y", s.min_y},
        {"min_z", s.min_z},
        {"max_x", s.max_x},
        {"max_y", s.max_y},
        {"max_z", s.max_z},
    };
}

}  // namespace

std::string summary_json_line(std::string_view path, bool found_in_folder, bool& ok) {
    nlohmann::ordered_json line = {{"path", std::string(path)}};
    // The reader's lines reach standard error as they come, as for any other
    // reader; the first error among them is also the JSON's.
    CollectingSink messages(&standard_error_sink());
    std::string open_error;
    const std::optional<FileSummary> summary = read_file_summary(path, messages, found_in_folder, &open_error);
    ok = summary.has_value();
    if (summary) {
        line.update(summary_object(*summary));
    } else if (!open_error.empty()) {
        line["error"] = "cannot open file: " + open_error;
    } else {
        line["error"] = std::string(messages.first_error().value_or("cannot read file"));
    }
    // Paths and header texts are bytes, not necessarily UTF-8: a stray byte
    // becomes U+FFFD instead of an exception.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace tavrine
