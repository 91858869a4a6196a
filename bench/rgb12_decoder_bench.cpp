/*
 * Times Rgb12DecoderV2 on a million synthetic colours held in memory. The colours are laid end to
 * end and encoded in chunks once; every iteration then decodes the whole coded stream. The raw
 * colours stay available beside the coded bytes because each chunk's decoding starts from its
 * uncoded first item.
 */
#include <benchmark/benchmark.h>

#include "bench/decoding_counters.h"

#include <cstdint>
#include <vector>

#include "decode/arith_decoder.h"
#include "decode/items/rgb12_decoder_v2.h"
#include "decode/items/rgb12_shared.h"
#include "las/byte_stream_in_memory.h"
#include "tests/support/arith_encoder.h"
#include "tests/support/item_round_trip.h"
#include "tests/support/rgb12_encoder_shared.h"
#include "tests/support/rgb12_encoder_v2.h"

namespace tavrine {
namespace {

// The decoding loop relies on this being a whole number of chunks: a remainder would make it read
// beyond the last item.
constexpr size_t kItems = 1'000'000;
constexpr size_t kChunkSize = 50'000;  // points per chunk as files usually have

struct Data {
    std::vector<uint8_t> items;
    CodedChunks coded;
};

const Data& data() {
    static const Data d = [] {
        Data d;
        // Flattening puts item i at byte i * kSize, the offset the benchmark uses to find a
        // chunk's first item.
        for (const Rgb12Item::Bytes& c : rgb12_random_walk(kItems, 202)) d.items.insert(d.items.end(), c.begin(), c.end());
        ArithEncoder arith;
        Rgb12EncoderV2 encoder(arith);
        d.coded = encode_item_chunks(d.items, Rgb12Item::kSize, kChunkSize, encoder, arith);
        return d;
    }();
    return d;
}

void BM_Rgb12DecoderV2(benchmark::State& state) {
    const Data& d = data();
    ArithDecoder arith;
    Rgb12DecoderV2 decoder(arith);
    uint8_t item[Rgb12Item::kSize];
    uint64_t checksum = 0;
    for (auto _ : state) {
        ByteStreamInMemory stream(d.coded.bytes);
        for (size_t first = 0; first < kItems; first += kChunkSize) {
            decoder.init(d.items.data() + first * Rgb12Item::kSize);
            arith.start_decoding(&stream);
            // Starts at the second item, since init() has already received the first.
            for (size_t i = first + 1; i < first + kChunkSize; ++i) {
                decoder.read(item);
                checksum += item[0];
            }
            arith.end_decoding();
        }
    }
    benchmark::DoNotOptimize(checksum);
    // Bytes and symbols are those of one pass over the data; report_decoding accounts for the
    // number of iterations itself.
    report_decoding(state, kItems, d.coded.bytes.size(), d.coded.symbols);
}
BENCHMARK(BM_Rgb12DecoderV2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrine
