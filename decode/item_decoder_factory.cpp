/*
 * Turns an item's type and coding version into the decoder object that can read it, built on the
 * arithmetic decoder passed in. The caller owns the result and has to test it for null, since null
 * is how a refusal is reported. A new decoder still needs its `init` before the first `read`.
 */
#include "decode/item_decoder_factory.h"

#include "las/compression_item.h"
#include "decode/items/byte_decoder_v1.h"
#include "decode/items/byte_decoder_v2.h"
#include "decode/items/gps_time11_decoder_v1.h"
#include "decode/items/gps_time11_decoder_v2.h"
#include "decode/items/point10_decoder_v1.h"
#include "decode/items/point10_decoder_v2.h"
#include "decode/items/rgb12_decoder_v1.h"
#include "decode/items/rgb12_decoder_v2.h"
#include "decode/items/wave_packet13_decoder_v1.h"

namespace tavrine {

std::unique_ptr<ItemDecoder> make_item_decoder(uint32_t type, uint16_t version, uint16_t size,
                                               ArithDecoder& decoder) {
    // With other versions turned away here, a false `v1` below means exactly version 2; a version
    // 3 item would otherwise get a version 2 decoder.
    if (version != 1 && version != 2) return nullptr;
    const bool v1 = version == 1;
    switch (type) {
        case CompressionItem::BYTE:
            // A BYTE item of no bytes has nothing to decode.
            if (size == 0) return nullptr;
            if (v1) return std::make_unique<ByteDecoderV1>(decoder, size);
            return std::make_unique<ByteDecoderV2>(decoder, size);
        case CompressionItem::POINT10:
            if (v1) return std::make_unique<Point10DecoderV1>(decoder);
            return std::make_unique<Point10DecoderV2>(decoder);
        case CompressionItem::GPSTIME11:
            if (v1) return std::make_unique<GpsTime11DecoderV1>(decoder);
            return std::make_unique<GpsTime11DecoderV2>(decoder);
        case CompressionItem::RGB12:
            if (v1) return std::make_unique<Rgb12DecoderV1>(decoder);
            return std::make_unique<Rgb12DecoderV2>(decoder);
        case CompressionItem::WAVEPACKET13:
            // Version 2 is refused rather than handed to the version 1 decoder.
            if (v1) return std::make_unique<WavePacket13DecoderV1>(decoder);
            return nullptr;
        default:
            return nullptr;
    }
}

}  // namespace tavrine
