// Feeds arbitrary coded bytes to one item decoder, or to the integer
// decompressor, behind a raw first item taken from the input, restarting a
// chunk every kChunkPoints points as compressed files do.
//
// Input: a kind byte, a parameter byte, for the integer decompressor two more
// parameter bytes, the raw first item (or first prediction), the coded bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "decode/arith_decoder.h"
#include "las/compression_item.h"
#include "decode/integer_decompressor.h"
#include "decode/item_decoder_factory.h"
#include "las/byte_stream_in.h"
#include "las/byte_stream_in_memory.h"

namespace {

using tavrine::CompressionItem;

constexpr int kChunkPoints = 500;
constexpr int kMaxPoints = 4000;

struct Kind {
    uint32_t type;
    uint16_t version;
    uint16_t size;  // 0: BYTE, size from the parameter byte
};

constexpr std::array<Kind, 9> kKinds = {{
    {CompressionItem::POINT10, 1, 20},
    {CompressionItem::POINT10, 2, 20},
    {CompressionItem::GPSTIME11, 1, 8},
    {CompressionItem::GPSTIME11, 2, 8},
    {CompressionItem::RGB12, 1, 6},
    {CompressionItem::RGB12, 2, 6},
    {CompressionItem::WAVEPACKET13, 1, 29},
    {CompressionItem::BYTE, 1, 0},
    {CompressionItem::BYTE, 2, 0},
}};

void fuzz_item_decoder(const Kind& kind, uint8_t parameter, std::span<const uint8_t> rest) {
    const uint16_t size = kind.size != 0 ? kind.size : static_cast<uint16_t>(1 + parameter % 40);
    if (rest.size() < size) return;
    tavrine::ArithDecoder arith;
    std::unique_ptr<tavrine::ItemDecoder> decoder = tavrine::make_item_decoder(kind.type, kind.version, size, arith);
    if (!decoder) __builtin_trap();  // every kind in the table has a decoder
    std::array<uint8_t, 64> item{};
    tavrine::ByteStreamInMemory stream(rest.subspan(size));
    try {
        for (int n = 0; n < kMaxPoints;) {
            if (!decoder->init(rest.data())) return;
            if (!arith.start_decoding(&stream)) return;
            for (int i = 0; i < kChunkPoints; ++i, ++n) decoder->read(item.data());
            arith.end_decoding();
        }
    } catch (const tavrine::EndOfData&) {
    }
}

void fuzz_integer_decompressor(uint8_t parameter, std::span<const uint8_t> rest) {
    if (rest.size() < 6) return;
    const uint32_t value_bits = 1 + parameter % 32;
    const uint32_t context_count = 1 + rest[0] % 8;
    const uint32_t modelled_bits = 1 + rest[1] % 11;
    uint32_t prediction_seed;
    std::memcpy(&prediction_seed, rest.data() + 2, 4);
    // Mostly full-width values; now and then a small range, as the chunk
    // table and the point items use.
    const uint32_t value_range = (rest[0] & 0x80) ? (prediction_seed >> 16) | 2 : 0;
    tavrine::ArithDecoder arith;
    tavrine::IntegerDecompressor decompressor(arith, value_bits, context_count, modelled_bits, value_range);
    tavrine::ByteStreamInMemory stream(rest.subspan(6));
    int32_t value = static_cast<int32_t>(prediction_seed);
    try {
        for (int n = 0; n < kMaxPoints;) {
            if (!decompressor.init_decoding()) return;
            if (!arith.start_decoding(&stream)) return;
            for (int i = 0; i < kChunkPoints; ++i, ++n) {
                value = decompressor.decompress(value, static_cast<uint32_t>(n) % context_count);
            }
            arith.end_decoding();
        }
    } catch (const tavrine::EndOfData&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t kind = data[0] % (kKinds.size() + 1);
    const std::span<const uint8_t> rest(data + 2, size - 2);
    if (kind == kKinds.size()) {
        fuzz_integer_decompressor(data[1], rest);
    } else {
        fuzz_item_decoder(kKinds[kind], data[1], rest);
    }
    return 0;
}
