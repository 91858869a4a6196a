#pragma once

#include <cstdint>
#include <memory>

#include "decode/arith_decoder.h"
#include "decode/item_reader.h"

namespace tavrine {

// The decoder for one item of a compressed point record, chosen by the item's
// type and coding version, working on the reader's shared `decoder` (which
// must outlive it). `size` is the item's size in the record; only BYTE items
// need it. Answers none for a pairing that has no decoder: version 0 (raw
// items are never coded), WAVEPACKET13 version 2, POINT14, RGBNIR14 and every
// unknown type.
std::unique_ptr<ItemDecoder> make_item_decoder(uint32_t type, uint16_t version, uint16_t size,
                                               ArithDecoder& decoder);

}  // namespace tavrine
