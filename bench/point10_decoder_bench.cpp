/*
 * Times Point10DecoderV2 on a million synthetic points, coded in chunks on first use and kept for
 * later calls. Encoder and decoder follow the same steps for each chunk: set up the item coder
 * with the raw first point, start the arithmetic coder, pass the remaining points through, then
 * finish. The two sides must agree on the chunk bounds, because the decoder is told only the raw
 * first points and the total.
 */
#include <benchmark/benchmark.h>

#include "bench/decoding_counters.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "decode/arith_decoder.h"
#include "decode/items/point10_decoder_v2.h"
#include "decode/items/point10_shared.h"
#include "las/byte_stream_in_memory.h"
#include "tests/support/arith_encoder.h"
#include "tests/support/point10_encoder_shared.h"
#include "tests/support/point10_encoder_v2.h"

namespace tavrine {
namespace {

constexpr size_t kItemCount = 1'000'000;
constexpr size_t kChunkSize = 50'000;  // the usual chunk size of real files

struct CodedWalk {
    // Its length also sets how many chunks the benchmark decodes, 20 with the present constants.
    std::vector<Point10Item> first_items;  // raw first item of each chunk
    std::vector<uint8_t> bytes;
    size_t symbols = 0;
};

const CodedWalk& coded_walk() {
    static const CodedWalk coded = [] {
        CodedWalk c;
        const std::vector<Point10Item> items = point10_random_walk(kItemCount, 2024);
        ArithEncoder arith;
        Point10EncoderV2 encoder(arith);
        uint8_t raw[Point10Item::kSize];
        for (size_t first = 0; first < items.size(); first += kChunkSize) {
            c.first_items.push_back(items[first]);
            items[first].store(raw);
            encoder.init(raw);
            arith.start_encoding(c.bytes);
            // The second bound ends a short last chunk: with 120,000 items the third chunk would
            // cover 100,000 to 119,999.
            for (size_t i = first + 1; i < first + kChunkSize && i < items.size(); ++i) {
                items[i].store(raw);
                encoder.write(raw);
            }
            arith.finish_encoding();
        }
        // One arithmetic encoder serves all chunks, so its count is taken after the last of them.
        c.symbols = arith.symbol_count();
        return c;
    }();
    return coded;
}

void BM_Point10DecoderV2(benchmark::State& state) {
    const CodedWalk& coded = coded_walk();
    ArithDecoder arith;
    Point10DecoderV2 decoder(arith);
    uint8_t item[Point10Item::kSize];
    for (auto _ : state) {
        ByteStreamInMemory stream(coded.bytes);
        size_t decoded = 0;
        for (const Point10Item& first : coded.first_items) {
            // The buffer that hands over the raw first point is then overwritten by each read().
            first.store(item);
            decoder.init(item);
            arith.start_decoding(&stream);
            // Counts the raw first point too, so a full chunk of 50,000 needs 49,999 reads. The
            // minimum matches the encoder's handling of a short last chunk.
            const size_t count = std::min(kChunkSize, kItemCount - decoded);
            for (size_t i = 1; i < count; ++i) decoder.read(item);
            arith.end_decoding();
            decoded += count;
        }
        benchmark::DoNotOptimize(item);
    }
    report_decoding(state, kItemCount, coded.bytes.size(), coded.symbols);
}
BENCHMARK(BM_Point10DecoderV2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrine
