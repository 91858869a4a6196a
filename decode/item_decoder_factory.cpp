#include "decode/item_decoder_factory.h"

#include "decode/compression_item.h"

namespace tavrine {

std::unique_ptr<ItemDecoder> make_item_decoder(uint32_t type, uint16_t version, uint16_t size,
                                               ArithDecoder& decoder) {
    (void)type;
    (void)version;
    (void)size;
    (void)decoder;
    return nullptr;
}

}  // namespace tavrine
