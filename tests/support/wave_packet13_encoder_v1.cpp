/*
 * Codes each waveform item against the one before it: the descriptor index as a plain symbol, the
 * offset as one of four cases, and the remaining fields as 32-bit corrections. The case last
 * written picks the model for the next case, so init must reset this history together with the
 * models.
 */
#include "tests/support/wave_packet13_encoder_v1.h"

namespace tavrine {

using namespace wave_packet13;

namespace {

// The casts keep the bit pattern, so the 32-bit fields pass through the signed interface
// unchanged.
void compress_u32(IntegerCompressor& compressor, uint32_t previous, uint32_t value, uint32_t context) {
    compressor.compress(static_cast<int32_t>(previous), static_cast<int32_t>(value), context);
}

}  // namespace

WavePacket13EncoderV1::WavePacket13EncoderV1(ArithEncoder& encoder)
    : encoder(encoder),
      index_model(encoder.new_symbol_model(256)),
      offset_delta_compressor(encoder, 32, 1),
      packet_size_compressor(encoder, 32, 1),
      location_compressor(encoder, 32, 1),
      xyz_t_compressor(encoder, 32, 3) {
    for (auto& model : offset_case_models) model = encoder.new_symbol_model(kOffsetCases);
}

bool WavePacket13EncoderV1::init(const uint8_t* item) {
    previous_offset_delta = 0;
    previous_offset_case = 0;
    bool ok = encoder.reset_symbol_model(*index_model);
    for (auto& model : offset_case_models) ok = encoder.reset_symbol_model(*model) && ok;
    ok = offset_delta_compressor.init_encoding() && ok;
    ok = packet_size_compressor.init_encoding() && ok;
    ok = location_compressor.init_encoding() && ok;
    ok = xyz_t_compressor.init_encoding() && ok;
    previous_packet = WavePacket13Item::load(item);
    return ok;
}

void WavePacket13EncoderV1::write(const uint8_t* item) {
    const WavePacket13Item q = WavePacket13Item::load(item);
    const WavePacket13Item& p = previous_packet;
    encoder.encode_symbol(*index_model, q.wave_packet_descriptor_index);

    const uint64_t offset = q.byte_offset_to_waveform_data;
    // Subtraction is done unsigned and then read as signed, so going from offset 300 back to 100
    // gives -200.
    const auto difference = static_cast<int64_t>(offset - p.byte_offset_to_waveform_data);
    uint32_t c;
    // The order of the tests matters. With a previous offset of 1000 and size 200, a new offset of
    // 1200 takes the second case and needs no further data, although its difference would also fit
    // the third.
    if (offset == p.byte_offset_to_waveform_data) {
        c = kOffsetSame;
    } else if (offset == p.byte_offset_to_waveform_data + p.waveform_packet_size) {
        c = kOffsetAfterPrevious;
    } else if (difference >= INT32_MIN && difference <= INT32_MAX) {
        c = kOffsetDelta;
    } else {
        c = kOffsetRaw;
    }
    ++offset_cases_[c];
    encoder.encode_symbol(*offset_case_models[previous_offset_case], c);
    previous_offset_case = c;
    if (c == kOffsetDelta) {
        // The correction is taken against the last difference coded this way; the other cases
        // leave that value as it is.
        offset_delta_compressor.compress(previous_offset_delta, static_cast<int32_t>(difference), 0);
        previous_offset_delta = static_cast<int32_t>(difference);
    } else if (c == kOffsetRaw) {
        encoder.write_raw_u64(offset);
    }

    compress_u32(packet_size_compressor, p.waveform_packet_size, q.waveform_packet_size, 0);
    compress_u32(location_compressor, p.return_point_waveform_location, q.return_point_waveform_location, 0);
    compress_u32(xyz_t_compressor, p.x_t, q.x_t, 0);
    compress_u32(xyz_t_compressor, p.y_t, q.y_t, 1);
    compress_u32(xyz_t_compressor, p.z_t, q.z_t, 2);
    // p refers to previous_packet, so this must follow the last use of p.
    previous_packet = q;
}

}  // namespace tavrine
