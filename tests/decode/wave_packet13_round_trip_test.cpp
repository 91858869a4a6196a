/*
 * Wave packet items are checked in two ways. The round trip encodes generated packets in several
 * chunk layouts, decodes them and compares the bytes, then asks the encoder whether all four ways
 * of coding the offset occurred. The second test writes a stream field by field through Script, so
 * an error shared by the item encoder and the decoder cannot cancel out. In both, a packet is
 * coded relative to the one before it.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "decode/arith_decoder.h"
#include "decode/items/wave_packet13_decoder_v1.h"
#include "decode/items/wave_packet13_shared.h"
#include "las/byte_stream_in_memory.h"
#include "tests/support/arith_encoder.h"
#include "tests/support/encoder_symbol_model.h"
#include "tests/support/integer_compressor.h"
#include "tests/support/item_round_trip.h"
#include "tests/support/wave_packet13_encoder_v1.h"

namespace tavrine {
namespace {

using Packet = WavePacket13Item;

// Waveform records: mostly packets written back to back, with repeats,
// small steps both ways, gaps past the 32-bit range, sizes up to 2^32 - 1
// (the offset sum carries into the upper half), and float fields whose bits
// walk or jump.
std::vector<Packet> packets(size_t count, uint32_t seed) {
    // A 64-bit generator is needed because a single draw can replace the whole offset.
    std::mt19937_64 rng(seed);
    auto below = [&rng](uint64_t n) { return rng() % n; };
    std::vector<Packet> all;
    Packet p;
    p.byte_offset_to_waveform_data = 60'000;
    p.waveform_packet_size = 256;
    p.return_point_waveform_location = 0x4500'0000;
    p.x_t = 0x3F80'0000;
    p.y_t = 0xBF80'0000;
    p.z_t = 0x3A00'0000;
    while (all.size() < count) {
        const uint64_t roll = below(20);
        // The shares out of 20 are 9 back to back, 2 unchanged, 4 small steps, 2 far forward or
        // random, and 3 far back.
        if (roll < 9) {
            p.byte_offset_to_waveform_data += p.waveform_packet_size;
        } else if (roll < 11) {
            // the same offset
        } else if (roll < 15) {
            // The step lies between -2000 and 2000. A negative one becomes a large unsigned value,
            // and the addition wraps modulo 2^64 to the intended smaller offset.
            p.byte_offset_to_waveform_data += static_cast<uint64_t>(static_cast<int64_t>(below(4001)) - 2000);
        } else if (roll < 17) {
            // The smallest forward jump, 2^31, is one more than a signed 32-bit difference can
            // hold.
            p.byte_offset_to_waveform_data = below(2) ? rng() : p.byte_offset_to_waveform_data + (1ull << 31) + below(1000);
        } else {
            // The mirror case: -(2^31 + 1) is one below the smallest signed 32-bit value.
            p.byte_offset_to_waveform_data -= (1ull << 31) + 1;
        }
        // The size changes after the offset is set, so the next back-to-back step adds the size of
        // the packet just stored. A size of 0 makes that step the same as an unchanged offset.
        if (below(10) == 0) p.waveform_packet_size = below(3) == 0 ? 0xFFFF'FFFF : static_cast<uint32_t>(below(5000));
        p.wave_packet_descriptor_index = below(4) == 0 ? static_cast<uint8_t>(rng()) : 1;
        p.return_point_waveform_location += static_cast<uint32_t>(below(64)) - 32;
        p.x_t = below(8) == 0 ? static_cast<uint32_t>(rng()) : p.x_t + static_cast<uint32_t>(below(16));
        p.y_t = below(8) == 0 ? static_cast<uint32_t>(rng()) : p.y_t - static_cast<uint32_t>(below(16));
        // Flips one random bit in half of the packets, so even the top bits of the field change on
        // their own.
        p.z_t ^= static_cast<uint32_t>(below(2) << below(32));
        all.push_back(p);
    }
    return all;
}

std::vector<uint8_t> to_items(const std::vector<Packet>& all, size_t count) {
    // count may be less than the number of packets but never more, because the loop indexes the
    // packets with it.
    std::vector<uint8_t> items(count * Packet::kSize);
    for (size_t i = 0; i < count; ++i) all[i].store(items.data() + i * Packet::kSize);
    return items;
}

TEST(WavePacket13RoundTrip, DecodesEveryItemInEveryChunkLayoutReachingEveryOffsetCase) {
    const std::vector<Packet> all = packets(3000, 51);
    ArithEncoder arith_encoder;
    // One encoder serves all chunk sizes, so its offset case counts cover the whole run when they
    // are checked at the end.
    WavePacket13EncoderV1 encoder(arith_encoder);
    for (size_t chunk_size : {size_t{1'000'000}, size_t{1}, size_t{2}, size_t{7}, size_t{500}}) {
        SCOPED_TRACE("chunks of " + std::to_string(chunk_size));
        const std::vector<uint8_t> items = to_items(all, items_for_chunk_size(all.size(), chunk_size));
        const CodedChunks coded = encode_item_chunks(items, Packet::kSize, chunk_size, encoder, arith_encoder);
        ArithDecoder arith_decoder;
        WavePacket13DecoderV1 decoder(arith_decoder);
        const DecodedChunks decoded = decode_item_chunks(items, Packet::kSize, chunk_size, coded, decoder, arith_decoder);
        EXPECT_TRUE(decoded.inits_ok);
        EXPECT_TRUE(decoded.ends_match);
        const size_t bad = first_differing_item(items, decoded.items, Packet::kSize);
        EXPECT_EQ(bad, items.size() / Packet::kSize) << "first wrong item " << bad;
    }
    for (int c = 0; c < 4; ++c) EXPECT_GT(encoder.offset_cases()[c], 0u) << "offset case " << c;
}

// Hand-coded streams pin the decoder apart from the item encoder.
class Script {
public:
    Script()
        : index_model(arith.new_symbol_model(256)),
          offset_delta(arith, 32, 1),
          packet_size(arith, 32, 1),
          location(arith, 32, 1),
          xyz_t(arith, 32, 3) {
        // Models and compressors are put into their start state before encoding begins, because
        // the first item already uses them.
        arith.reset_symbol_model(*index_model);
        for (auto& model : case_models) {
            model = arith.new_symbol_model(4);
            arith.reset_symbol_model(*model);
        }
        for (IntegerCompressor* c : {&offset_delta, &packet_size, &location, &xyz_t}) c->init_encoding();
        arith.start_encoding(bytes);
    }

    // Index, offset case (with the model of the case before it), then every
    // further field going from `from` to `to`.
    Script& item(uint8_t index, uint32_t previous_case, uint32_t offset_case, const Packet& from, const Packet& to) {
        arith.encode_symbol(*index_model, index);
        // The previous case picks the model, so a wrong previous_case makes the decoder read with
        // different statistics and lose its place.
        arith.encode_symbol(*case_models[previous_case], offset_case);
        if (offset_case == 2) {
            // The prediction is the last difference coded by a case 2, and items of other cases
            // leave it untouched. With -64 twice, the first is coded against 0 and the second
            // against -64.
            offset_delta.compress(delta_prediction, delta, 0);
            delta_prediction = delta;
        }
        if (offset_case == 3) arith.write_raw_u64(to.byte_offset_to_waveform_data);
        // The casts keep the bit pattern: a size of 0xFFFFFFFF is coded as -1 and turns back into
        // the same 32 bits when decoded.
        packet_size.compress(static_cast<int32_t>(from.waveform_packet_size), static_cast<int32_t>(to.waveform_packet_size), 0);
        location.compress(static_cast<int32_t>(from.return_point_waveform_location),
                          static_cast<int32_t>(to.return_point_waveform_location), 0);
        // The three fields share a compressor but use separate contexts, and the decoder must use
        // the same numbers for the same fields.
        xyz_t.compress(static_cast<int32_t>(from.x_t), static_cast<int32_t>(to.x_t), 0);
        xyz_t.compress(static_cast<int32_t>(from.y_t), static_cast<int32_t>(to.y_t), 1);
        xyz_t.compress(static_cast<int32_t>(from.z_t), static_cast<int32_t>(to.z_t), 2);
        return *this;
    }

    int32_t delta = 0;             // the offset difference a case 2 codes
    int32_t delta_prediction = 0;  // the previous case 2 difference

    // The reference points into this object, so the Script must outlive its use.
    const std::vector<uint8_t>& finish() {
        arith.finish_encoding();
        return bytes;
    }

private:
    // Members are constructed in the order of declaration, and the models and compressors below
    // are built from arith, so it has to stay first.
    ArithEncoder arith;
    std::vector<uint8_t> bytes;
    std::unique_ptr<EncoderSymbolModel> index_model;
    std::array<std::unique_ptr<EncoderSymbolModel>, 4> case_models;
    IntegerCompressor offset_delta, packet_size, location, xyz_t;
};

// The last three fields are the same in every packet made here, so they are coded as unchanged
// throughout the script.
Packet packet(uint8_t index, uint64_t offset, uint32_t size, uint32_t location) {
    Packet p;
    p.wave_packet_descriptor_index = index;
    p.byte_offset_to_waveform_data = offset;
    p.waveform_packet_size = size;
    p.return_point_waveform_location = location;
    p.x_t = 0x3F80'0000;
    p.y_t = 0x4000'0000;
    p.z_t = 0xC040'0000;
    return p;
}

TEST(WavePacket13Decoder, DecodesHandCodedOffsetCases) {
    // Case 1: 1000 + 256 = 1256, then 1256 + (2^32 - 1) carries into the
    // upper half. Case 2: -64 twice, the second predicted from the first.
    // Case 0: the offset stays while the other fields change. Case 3: raw.
    const std::vector<Packet> want = {
        packet(3, 1000, 256, 10),
        packet(4, 1256, 0xFFFF'FFFF, 11),
        packet(4, 1256 + 0xFFFF'FFFFull, 16, 12),
        packet(9, 1256 + 0xFFFF'FFFFull - 64, 16, 13),
        packet(9, 1256 + 0xFFFF'FFFFull - 128, 8, 14),
        packet(0, 1256 + 0xFFFF'FFFFull - 128, 8, 99),
        packet(255, 0xFEDC'BA98'7654'3210ull, 8, 99),
    };
    // Entry i - 1 says how the offset gets from packet i - 1 to packet i, so there is one entry
    // fewer than packets.
    const uint32_t cases[] = {1, 1, 2, 2, 0, 3};
    Script script;
    uint32_t previous_case = 0;  // the first read after init uses model 0
    for (size_t i = 1; i < want.size(); ++i) {
        if (cases[i - 1] == 2) script.delta = -64;
        script.item(want[i].wave_packet_descriptor_index, previous_case, cases[i - 1], want[i - 1], want[i]);
        previous_case = cases[i - 1];
    }
    const std::vector<uint8_t>& coded = script.finish();

    ArithDecoder arith;
    WavePacket13DecoderV1 decoder(arith);
    uint8_t item[Packet::kSize];
    // The first packet is handed to init as plain bytes and is not part of the coded stream, which
    // is why both loops start at 1.
    want[0].store(item);
    ASSERT_TRUE(decoder.init(item));
    ByteStreamInMemory stream(coded);
    ASSERT_TRUE(arith.start_decoding(&stream));
    for (size_t i = 1; i < want.size(); ++i) {
        // Wiping the buffer proves that the decoder keeps its own copy of the previous packet and
        // writes every byte of the new one.
        std::fill(std::begin(item), std::end(item), 0xAA);
        decoder.read(item);
        const Packet got = Packet::load(item);
        EXPECT_EQ(got, want[i]) << "item " << i << ": offset " << got.byte_offset_to_waveform_data << ", size "
                                << got.waveform_packet_size << ", location " << got.return_point_waveform_location;
    }
    arith.end_decoding();
    // The decoder must end exactly where the encoder stopped.
    EXPECT_EQ(static_cast<size_t>(stream.position()), coded.size());
}

}  // namespace
}  // namespace tavrine
