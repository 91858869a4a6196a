#pragma once

#include <cstdint>

#include "decode/item_reader.h"
#include "las/byte_stream_in.h"

namespace tavrine {

// Reads one item of an uncompressed point record straight from the stream.
// The stream is borrowed and bound by `init`; every read needs it bound.
class RawItemReader : public ItemReader {
public:
    void init(ByteStreamIn* stream) { stream_ = stream; }

protected:
    ByteStreamIn* stream_ = nullptr;
};

// Copies `size` bytes, the item's size in the record, into the item.
class RawByteReader final : public RawItemReader {
public:
    explicit RawByteReader(uint32_t size) : size_(size) {}
    void read(uint8_t* item) override { stream_->read_bytes(item, size_); }

private:
    uint32_t size_;
};

// The items whose in-memory layout is their file layout: one block read each.
template <uint32_t Size>
class RawCopyReader final : public RawItemReader {
public:
    void read(uint8_t* item) override { stream_->read_bytes(item, Size); }
};

using RawPoint10Reader = RawCopyReader<20>;
using RawGpsTime11Reader = RawCopyReader<8>;
using RawRgb12Reader = RawCopyReader<6>;
using RawWavePacket13Reader = RawCopyReader<29>;
using RawRgbNir14Reader = RawCopyReader<8>;

// Reads the 30-byte LAS 1.4 point core and converts it into the point record
// layout. `item` must be the start of the point record: the conversion writes
// the legacy fields (bytes 0-19, with the class, returns and flags folded as
// the text prints them), the extended fields (bytes 20-23: the 4-bit returns
// and all four classification flags whole), the GPS time (bytes 24-31) and
// the whole class byte (extended_classification), and keeps the extended
// layout bits of byte 20.
class RawPoint14Reader final : public RawItemReader {
public:
    void read(uint8_t* item) override;

    // The conversion alone, from the 30 file bytes into the record.
    static void convert(const uint8_t* in, uint8_t* record);
};

}  // namespace tavrine
