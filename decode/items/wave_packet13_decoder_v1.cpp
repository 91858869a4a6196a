/*
 * Rebuilds each waveform item by updating the previous one in place, field by field, in stream
 * order. init resets the models and seeds that item with the raw first one. Each read builds on
 * the state the last one left, so items cannot be skipped.
 */
#include "decode/items/wave_packet13_decoder_v1.h"

namespace tavrine {

using namespace wave_packet13;

namespace {

// 32-bit fields are corrected with plain wrap-around.
uint32_t decompress_u32(IntegerDecompressor& decompressor, uint32_t previous, uint32_t context) {
    // The casts keep the bit pattern: a previous 0xFFFFFFFF goes in as -1, and a result of -1
    // comes back as 0xFFFFFFFF.
    return static_cast<uint32_t>(decompressor.decompress(static_cast<int32_t>(previous), context));
}

}  // namespace

WavePacket13DecoderV1::WavePacket13DecoderV1(ArithDecoder& decoder)
    : decoder(decoder),
      index_model(decoder.new_symbol_model(256)),
      offset_delta_decompressor(decoder, 32, 1),
      packet_size_decompressor(decoder, 32, 1),
      location_decompressor(decoder, 32, 1),
      xyz_t_decompressor(decoder, 32, 3) {
    for (auto& model : offset_case_models) model = decoder.new_symbol_model(kOffsetCases);
}

bool WavePacket13DecoderV1::init(const uint8_t* item) {
    previous_offset_delta = 0;
    previous_offset_case = 0;
    bool ok = decoder.reset_symbol_model(*index_model);
    // The reset stands left of && so that it runs even after an earlier failure.
    for (auto& model : offset_case_models) ok = decoder.reset_symbol_model(*model) && ok;
    ok = offset_delta_decompressor.init_decoding() && ok;
    ok = packet_size_decompressor.init_decoding() && ok;
    ok = location_decompressor.init_decoding() && ok;
    ok = xyz_t_decompressor.init_decoding() && ok;
    previous_packet = WavePacket13Item::load(item);
    return ok;
}

void WavePacket13DecoderV1::read(uint8_t* item) {
    WavePacket13Item& p = previous_packet;
    p.wave_packet_descriptor_index = static_cast<uint8_t>(decoder.decode_symbol(*index_model));

    const uint32_t c = decoder.decode_symbol(*offset_case_models[previous_offset_case]);
    previous_offset_case = c;
    if (c == kOffsetAfterPrevious) {
        // Must run before the new size is decoded below, as it adds the previous packet's size:
        // offset 1000 and size 256 give 1256.
        p.byte_offset_to_waveform_data += p.waveform_packet_size;
    } else if (c == kOffsetDelta) {
        previous_offset_delta = offset_delta_decompressor.decompress(previous_offset_delta, 0);
        // Widening through int64_t keeps the sign: -16 becomes 2^64 - 16, and the unsigned sum
        // wraps to 16 bytes back.
        p.byte_offset_to_waveform_data += static_cast<uint64_t>(static_cast<int64_t>(previous_offset_delta));
    } else if (c == kOffsetRaw) {
        p.byte_offset_to_waveform_data = decoder.read_raw_u64();
    }
    // kOffsetSame: the offset repeats.

    p.waveform_packet_size = decompress_u32(packet_size_decompressor, p.waveform_packet_size, 0);
    p.return_point_waveform_location = decompress_u32(location_decompressor, p.return_point_waveform_location, 0);
    p.x_t = decompress_u32(xyz_t_decompressor, p.x_t, 0);
    p.y_t = decompress_u32(xyz_t_decompressor, p.y_t, 1);
    p.z_t = decompress_u32(xyz_t_decompressor, p.z_t, 2);
    p.store(item);
}

}  // namespace tavrine
