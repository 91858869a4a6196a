#include <algorithm>
#include <limits>
#include <string>

#include "convert/file_summary.h"
#include "input_list_access.h"
#include "las/message_sink.h"
#include "tavrine/header_summary.h"

namespace tavrine {

HeaderReading read_header_summary(std::string_view path, bool found_in_folder) {
    HeaderReading reading;
    CollectingSink messages;
    std::string open_failure;
    if (const std::optional<FileSummary> summary = read_file_summary(path, messages, found_in_folder, &open_failure)) {
        copy_summary(reading.summary.emplace(), *summary);
    }
    reading.open_failure = std::move(open_failure);
    reading.messages = messages.lines();
    return reading;
}

std::string summary_report(const HeaderSummary& summary) {
    FileSummary values;
    copy_summary(values, summary);
    std::string text;
    append_report(values, text);
    return text;
}

bool summarize(const InputList& list, size_t position, std::string& text) {
    // Beyond any list: the engine's count is a 32-bit one.
    const auto index = static_cast<int32_t>(std::min<size_t>(position, std::numeric_limits<int32_t>::max()));
    return tavrine::summarize(InputListAccess::paths(list), index, text);
}

}  // namespace tavrine
