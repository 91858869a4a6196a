/*
 * Flattens a header's two record lists into one vector, in which the last value of each entry
 * tells them apart: false for a VLR, true for an EVLR. The texts are copied, the payloads are not.
 */
#include "header_records_of.h"

#include "las/printable.h"

namespace tavrine {

std::vector<HeaderRecord> header_records_of(const LasHeader& h) {
    std::vector<HeaderRecord> records;
    records.reserve(h.vlrs.size() + h.evlrs.size());
    for (const LasVlr& v : h.vlrs)
        records.push_back({field_text(v.user_id, sizeof v.user_id), v.record_id,
                           field_text(v.description, sizeof v.description), v.data, false});
    for (const LasEvlr& e : h.evlrs)
        records.push_back({field_text(e.user_id, sizeof e.user_id), e.record_id,
                           field_text(e.description, sizeof e.description), e.data, true});
    return records;
}

}  // namespace tavrine
