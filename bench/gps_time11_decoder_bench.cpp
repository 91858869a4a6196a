/*
 * Times GpsTime11DecoderV2 on a million synthetic GPS times, for one stream or two. The times are
 * encoded once into static data, and each iteration then decodes all of them chunk by chunk. A
 * chunk's first item goes raw to init(), and read() takes the others from the coded stream.
 */
#include <benchmark/benchmark.h>

#include "bench/decoding_counters.h"

#include <cstdint>
#include <vector>

#include "decode/arith_decoder.h"
#include "decode/items/gps_time11_decoder_v2.h"
#include "decode/items/gps_time11_shared.h"
#include "las/byte_stream_in_memory.h"
#include "tests/support/arith_encoder.h"
#include "tests/support/gps_time11_encoder_shared.h"
#include "tests/support/gps_time11_encoder_v2.h"
#include "tests/support/item_round_trip.h"

namespace tavrine {
namespace {

// Must stay a multiple of kChunkSize, as it is now with 20 chunks: the decoding loop does not
// shorten a last chunk.
constexpr size_t kItems = 1'000'000;
constexpr size_t kChunkSize = 50'000;  // points per chunk as files usually have

struct Data {
    std::vector<uint8_t> items;
    CodedChunks coded;
};

Data make_data(uint32_t seed, int streams) {
    Data d;
    const std::vector<uint64_t> times = gps_time11_random_walk(kItems, seed, streams);
    d.items.resize(times.size() * 8);
    for (size_t i = 0; i < times.size(); ++i) GpsTime11Item::store(d.items.data() + i * 8, times[i]);
    ArithEncoder arith;
    GpsTime11EncoderV2 encoder(arith);
    d.coded = encode_item_chunks(d.items, 8, kChunkSize, encoder, arith);
    return d;
}

// GPS times of one scanner, and of two merged flight lines; coded once.
const Data& data(int streams) {
    // The first call builds both sets, whichever is asked for. The benchmark makes that call ahead
    // of its timed loop, so encoding is not measured.
    static const Data one = make_data(101, 1);
    static const Data two = make_data(103, 2);
    return streams == 1 ? one : two;
}

void BM_GpsTime11DecoderV2(benchmark::State& state) {
    const Data& d = data(static_cast<int>(state.range(0)));
    ArithDecoder arith;
    GpsTime11DecoderV2 decoder(arith);
    uint8_t item[8];
    uint64_t checksum = 0;
    for (auto _ : state) {
        // A new stream for each iteration starts again at the first chunk's bytes, while the
        // decoders are reused and set up anew at every chunk.
        ByteStreamInMemory stream(d.coded.bytes);
        for (size_t first = 0; first < kItems; first += kChunkSize) {
            decoder.init(d.items.data() + first * 8);
            arith.start_decoding(&stream);
            for (size_t i = first + 1; i < first + kChunkSize; ++i) {
                decoder.read(item);
                // Using a byte of each result, with the sum kept alive below, stops the optimizer
                // from treating the decoded values as unused.
                checksum += item[0];
            }
            arith.end_decoding();
        }
    }
    benchmark::DoNotOptimize(checksum);
    report_decoding(state, kItems, d.coded.bytes.size(), d.coded.symbols);
}
BENCHMARK(BM_GpsTime11DecoderV2)->Arg(1)->Arg(2)->ArgName("streams")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrine
