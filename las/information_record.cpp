/*
 * Looks up an information record among a header's records and cuts out its parse string, which
 * needs a non-null result and a payload of sufficient size first.
 */
#include "las/information_record.h"

#include <algorithm>
#include <cassert>

namespace tavrine {

const LasVlr* find_information_record(const LasHeader& header, uint16_t record_id) {
    for (const LasVlr& record : header.vlrs) {
        if (record.record_id == record_id && user_id_text(record.user_id) == kInformationRecordUser) return &record;
    }
    return nullptr;
}

size_t information_payload_size(const LasVlr& record) {
    // Data past the stated length does not count either: 32 bytes stated and 40 held give 32.
    return std::min<size_t>(record.record_length_after_header, record.data.size());
}

std::string information_parse_string(const LasVlr& record) {
    assert(information_payload_size(record) >= kInformationMinimumPayload);
    const char* field = reinterpret_cast<const char*>(record.data.data()) + kInformationParseStringStart;
    size_t length = 0;
    while (length < kInformationParseStringSize && field[length] != '\0') ++length;
    return std::string(field, length);
}

}  // namespace tavrine
