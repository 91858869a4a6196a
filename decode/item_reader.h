#pragma once

#include <cstdint>

namespace tavrine {

// Reads one item of a point record into the item's place in the point.
// A short read of the underlying stream throws EndOfData.
class ItemReader {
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
