#include "las/byte_stream_in_memory.h"

#include <cstring>

namespace tavrine {

uint32_t ByteStreamInMemory::read_byte() {
    if (position_ >= bytes_.size()) [[unlikely]]
        throw EndOfData{};
    return bytes_[position_++];
}

void ByteStreamInMemory::read_bytes(uint8_t* bytes, uint32_t num_bytes) {
    const size_t available = bytes_.size() - position_;
    if (num_bytes > available) [[unlikely]] {
        // A short read consumes what was there, like a buffered file does.
        if (available > 0) std::memcpy(bytes, bytes_.data() + position_, available);
        position_ = bytes_.size();
        throw EndOfData{};
    }
    if (num_bytes == 0) return;
    std::memcpy(bytes, bytes_.data() + position_, num_bytes);
    position_ += num_bytes;
}

void ByteStreamInMemory::read_u16_le(void* dest) { read_bytes(static_cast<uint8_t*>(dest), 2); }
void ByteStreamInMemory::read_u32_le(void* dest) { read_bytes(static_cast<uint8_t*>(dest), 4); }
void ByteStreamInMemory::read_u64_le(void* dest) { read_bytes(static_cast<uint8_t*>(dest), 8); }

void ByteStreamInMemory::read_reversed(void* dest, uint32_t num_bytes) {
    uint8_t buffer[8];
    read_bytes(buffer, num_bytes);
    auto* out = static_cast<uint8_t*>(dest);
    for (uint32_t i = 0; i < num_bytes; ++i) out[i] = buffer[num_bytes - 1 - i];
}

void ByteStreamInMemory::read_u16_be(void* dest) { read_reversed(dest, 2); }
void ByteStreamInMemory::read_u32_be(void* dest) { read_reversed(dest, 4); }
void ByteStreamInMemory::read_u64_be(void* dest) { read_reversed(dest, 8); }

bool ByteStreamInMemory::seek_to(int64_t position) {
    if (position < 0 || static_cast<uint64_t>(position) > bytes_.size()) return false;
    position_ = static_cast<size_t>(position);
    return true;
}

bool ByteStreamInMemory::seek_from_end(int64_t distance) {
    if (distance < 0 || static_cast<uint64_t>(distance) > bytes_.size()) return false;
    position_ = bytes_.size() - static_cast<size_t>(distance);
    return true;
}

}  // namespace tavrine
