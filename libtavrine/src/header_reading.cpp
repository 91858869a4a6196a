/*
 * Bridges the engine's file summary and the public one. Reading copies the values outwards and
 * gathers the messages; reporting copies them back so that the engine's own report writer produces
 * the text.
 */
#include <algorithm>
#include <limits>
#include <string>

#include "convert/file_summary.h"
#include "crs_summary_of.h"
#include "input_list_access.h"
#include "las/message_sink.h"
#include "tavrine/header_summary.h"

namespace tavrine {

HeaderReading read_header_summary(std::string_view path, bool found_in_folder, bool with_crs) {
    HeaderReading reading;
    CollectingSink messages;
    std::string open_failure;
    const std::optional<FileSummary> summary =
        read_file_summary(path, messages, found_in_folder, &open_failure, with_crs);
    // Set whether or not a summary came back, as are the messages, so a failed reading still says
    // why.
    reading.open_failure = std::move(open_failure);
    reading.messages = messages.lines();
    if (summary) {
        copy_summary(reading.summary.emplace(), *summary);
        reading.summary->crs = crs_summary_of(summary->crs);
        // The coordinate system's warnings are not among the sink's lines and are added after
        // them.
        reading.messages.insert(reading.messages.end(), summary->crs.warnings.begin(), summary->crs.warnings.end());
    }
    return reading;
}

std::string summary_report(const HeaderSummary& summary) {
    FileSummary values;
    copy_summary(values, summary);
    std::string text;
    append_report(values, text);
    return text;
}

// The position is capped rather than just cast: 4294967296 cast to 32 bits would become 0 and name
// the first file.
bool summarize(const InputList& list, size_t position, std::string& text) {
    // Beyond any list: the engine's count is a 32-bit one.
    const auto index = static_cast<int32_t>(std::min<size_t>(position, std::numeric_limits<int32_t>::max()));
    return tavrine::summarize(InputListAccess::paths(list), index, text);
}

}  // namespace tavrine
