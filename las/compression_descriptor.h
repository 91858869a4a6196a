#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "las/compression_item.h"
#include "las/message_sink.h"

namespace tavrine {

// How the point records of a file are stored: raw or arithmetic-coded, in
// which chunks, and the item list that makes up one record.
class CompressionDescriptor {
public:
    uint16_t compressor = 2;  // 0 raw, 1 one endless chunk, 2 chunked
    uint16_t coder = 0;
    uint8_t version_major = 2;
    uint8_t version_minor = 1;
    uint16_t version_revision = 0;
    uint32_t options = 0;
    uint32_t chunk_size = 50000;  // 0 and 0xFFFFFFFF: chunks of varying size
    int64_t num_points = -1;
    int64_t num_bytes = -1;
    uint16_t num_items = 0;
    std::vector<CompressionItem> items;

    // Builds the item list of a LAS point data format into `items_out`.
    // A record shorter than the format's base size only warns, to `messages`.
    bool setup(uint16_t& num_items_out, std::vector<CompressionItem>& items_out, uint8_t point_type,
               uint16_t point_size, uint16_t compressor_flag, MessageSink& messages = standard_error_sink());

    bool check();
    bool check_compressor(uint16_t value);
    bool check_coder(uint16_t value);
    bool check_items(uint16_t count, const CompressionItem* item_array);
    bool check_item(const CompressionItem& item);
    bool request_version(uint16_t version);

    // The text of the last failure, or none when nothing has failed.
    const std::optional<std::string>& get_error() const { return last_error; }

private:
    // The single failure path: stores the text with the coder version appended.
    bool fail_with(const std::string& text);

    std::optional<std::string> last_error;
};

}  // namespace tavrine
