#pragma once

#include <cstdint>

namespace tavrine {

// Reads one item of a point record into the item's place in the point.
// A short read of the underlying stream throws EndOfData. Every reader on
// cache lines of its own: a decoder writes its last item on every point,
// and two threads' decoders must not share a line (see SymbolModel).
class alignas(64) ItemReader {
public:
    virtual ~ItemReader() = default;
    virtual void read(uint8_t* item) = 0;
};

// An item reader that decodes coded data. `init` takes the raw first item of
// a chunk as the starting point of the predictions that follow.
class ItemDecoder : public ItemReader {
public:
    virtual bool init(const uint8_t* item) = 0;
};

}  // namespace tavrine
