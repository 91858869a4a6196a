#pragma once

#include <cstdint>
#include <span>

#include "las/compression_descriptor.h"
#include "las/message_sink.h"

namespace tavrine {

// Fills a descriptor from the payload of a compression record, field by field
// in file order. A payload that ends before a field says that field's
// "ERROR: reading ..." line to `messages` and answers false; bytes after the item list are
// ignored. Nothing is read outside the payload.
class CompressionRecordParser {
public:
    // The longest payload a descriptor can use: 34 bytes and 65535 items.
    static constexpr uint32_t kMaxPayloadSize = 34 + 6 * 65535;

    static bool parse(std::span<const uint8_t> payload, CompressionDescriptor& descriptor,
                      MessageSink& messages = standard_error_sink());
};

}  // namespace tavrine
