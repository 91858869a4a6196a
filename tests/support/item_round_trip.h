#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "decode/arith_decoder.h"
#include "decode/item_reader.h"
#include "las/byte_stream_in.h"
#include "las/byte_stream_in_memory.h"
#include "tests/support/arith_encoder.h"

namespace tavrine {

// Round trips of one item type through its encoder and decoder, chunk by
// chunk, the way compressed points are stored: the first item of a chunk
// raw, the others coded, each chunk's coded bytes right after the previous
// chunk's. Items are `item_size` bytes each, back to back.

struct CodedChunks {
    std::vector<uint8_t> bytes;
    std::vector<size_t> chunk_ends;  // end offset of each chunk's coded bytes
    size_t symbols = 0;              // decoding steps they hold
};

template <typename Encoder>
CodedChunks encode_item_chunks(std::span<const uint8_t> items, size_t item_size, size_t chunk_size,
                               Encoder& encoder, ArithEncoder& arith) {
    CodedChunks coded;
    const size_t symbols_before = arith.symbol_count();
    const size_t count = items.size() / item_size;
    for (size_t first = 0; first < count; first += chunk_size) {
        const size_t end = std::min(count, first + chunk_size);
        encoder.init(items.data() + first * item_size);
        if (end - first > 1) {
            arith.start_encoding(coded.bytes);
            for (size_t i = first + 1; i < end; ++i) encoder.write(items.data() + i * item_size);
            arith.finish_encoding();
        }
        coded.chunk_ends.push_back(coded.bytes.size());
    }
    coded.symbols = arith.symbol_count() - symbols_before;
    return coded;
}

struct DecodedChunks {
    std::vector<uint8_t> items;  // the raw first items included
    bool inits_ok = true;
    bool ends_match = true;      // every chunk's decoding stopped at its coded end
};

// Decodes what encode_item_chunks made; the raw first items come from `items`.
inline DecodedChunks decode_item_chunks(std::span<const uint8_t> items, size_t item_size,
                                        size_t chunk_size, const CodedChunks& coded,
                                        ItemDecoder& decoder, ArithDecoder& arith) {
    DecodedChunks decoded;
    decoded.items.resize(items.size());
    ByteStreamInMemory stream(coded.bytes);
    const size_t count = items.size() / item_size;
    size_t chunk = 0;
    for (size_t first = 0; first < count; first += chunk_size, ++chunk) {
        const size_t end = std::min(count, first + chunk_size);
        std::copy_n(items.data() + first * item_size, item_size, decoded.items.data() + first * item_size);
        decoded.inits_ok = decoder.init(items.data() + first * item_size) && decoded.inits_ok;
        if (end - first == 1) continue;
        arith.start_decoding(&stream);
        try {
            for (size_t i = first + 1; i < end; ++i) decoder.read(decoded.items.data() + i * item_size);
        } catch (const EndOfData&) {
            decoded.ends_match = false;
            return decoded;
        }
        arith.end_decoding();
        if (static_cast<size_t>(stream.position()) != coded.chunk_ends[chunk]) {
            decoded.ends_match = false;
            return decoded;
        }
    }
    return decoded;
}

// How many of `count` items a round trip in chunks of `chunk_size` needs:
// short chunks start over every few points, and 40 of them show all there is
// to see (each start resets thousands of model entries, which adds up).
inline size_t items_for_chunk_size(size_t count, size_t chunk_size) {
    return chunk_size < 50 ? std::min(count, 40 * chunk_size) : count;
}

// Index of the first item that differs, or the item count when none does.
inline size_t first_differing_item(std::span<const uint8_t> a, std::span<const uint8_t> b, size_t item_size) {
    const size_t count = std::min(a.size(), b.size()) / item_size;
    for (size_t i = 0; i < count; ++i) {
        if (!std::equal(a.begin() + i * item_size, a.begin() + (i + 1) * item_size, b.begin() + i * item_size)) {
            return i;
        }
    }
    return count;
}

}  // namespace tavrine
