#pragma once

#include <cstdint>

namespace tavrine {

// Thrown by every ByteStreamIn read that runs out of data. It is the one
// exception in the system; callers catch it right around the read (or group of
// reads) and turn it into their own message.
struct EndOfData {};

// Every byte taken from an input file passes through this interface. Reads
// never return short: they deliver all requested bytes or throw EndOfData.
class ByteStreamIn {
public:
    virtual ~ByteStreamIn() = default;

    virtual uint32_t read_byte() = 0;
    virtual void read_bytes(uint8_t* bytes, uint32_t num_bytes) = 0;
    virtual void read_u16_le(void* dest) = 0;
    virtual void read_u32_le(void* dest) = 0;
    virtual void read_u64_le(void* dest) = 0;
    // Big-endian getters leave the destination untouched when the read fails.
    virtual void read_u16_be(void* dest) = 0;
    virtual void read_u32_be(void* dest) = 0;
    virtual void read_u64_be(void* dest) = 0;
    virtual bool can_seek() const = 0;
    virtual int64_t position() const = 0;
    virtual bool seek_to(int64_t position) = 0;
    // Moves to `distance` bytes before the end; 0 goes to the end.
    virtual bool seek_from_end(int64_t distance = 0) = 0;
};

}  // namespace tavrine
