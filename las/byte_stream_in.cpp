/*
 * Out-of-line paths of the inline reads, entered when the window holds too little: they call
 * refill() for more and throw EndOfData when it brings nothing.
 */
#include "las/byte_stream_in.h"

#include <algorithm>

namespace tavrine {

uint32_t ByteStreamIn::read_byte_after_refill() {
    if (!refill()) throw EndOfData{};
    return *next_++;
}

// With 4 bytes left and 10 wanted, copies 4, refills, then copies 6.
void ByteStreamIn::read_bytes_across_refills(uint8_t* bytes, uint32_t num_bytes) {
    // A short read consumes what was there, as a buffered file does.
    while (num_bytes > 0) {
        if (next_ == end_ && !refill()) throw EndOfData{};
        const uint32_t available = static_cast<uint32_t>(
            std::min<uint64_t>(static_cast<uint64_t>(end_ - next_), num_bytes));
        std::memcpy(bytes, next_, available);
        next_ += available;
        bytes += available;
        num_bytes -= available;
    }
}

void ByteStreamIn::read_reversed(void* dest, uint32_t num_bytes) {
    // Eight bytes suffice: callers ask for 2, 4 or 8.
    uint8_t buffer[8];
    read_bytes(buffer, num_bytes);
    auto* out = static_cast<uint8_t*>(dest);
    for (uint32_t i = 0; i < num_bytes; ++i) out[i] = buffer[num_bytes - 1 - i];
}

}  // namespace tavrine
