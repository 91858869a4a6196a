#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "las/las_header.h"
#include "las/las_vlr.h"

namespace tavrine {

// The PTS and PTX information records: variable length records of one user
// that say which text form a file was made from, and with which columns.
inline constexpr std::string_view kInformationRecordUser = "Vellorin";
inline constexpr uint16_t kPtsRecordId = 2000;
inline constexpr uint16_t kPtxRecordId = 2001;
// A payload holds its parse string at bytes 16 to 31; a shorter one holds none.
inline constexpr size_t kInformationParseStringStart = 16;
inline constexpr size_t kInformationParseStringSize = 16;
inline constexpr size_t kInformationMinimumPayload = kInformationParseStringStart + kInformationParseStringSize;
// A PTX record's payload: 32 bytes, then the scan header's 240.
inline constexpr size_t kPtxRecordPayload = 272;

// The first variable length record of the information user with that id, or null.
const LasVlr* find_information_record(const LasHeader& header, uint16_t record_id);

// The bytes of the record's payload that can be read: a record whose data
// holds fewer bytes than its header states (possible only for a header
// built in memory) counts as that much shorter.
size_t information_payload_size(const LasVlr& record);

// The parse string the record holds: up to 16 characters, up to the first
// NUL. The record must hold kInformationMinimumPayload bytes.
std::string information_parse_string(const LasVlr& record);

}  // namespace tavrine
