/*
 * Reads bytes and fixed-width numbers from a stdio handle, throwing EndOfData when fewer bytes
 * arrive than were asked for. Little-endian values are copied in file order and big-endian ones
 * are reversed through swap_buffer_, so both come out right on a little-endian host. Reads and
 * seeks share the handle's one file position.
 */
#include "las/byte_stream_in_stdio.h"

#include <cstring>

namespace tavrine {

uint32_t ByteStreamInStdio::read_byte() {
    // The arithmetic decoder pulls every code byte through here, so the
    // single-threaded unlocked read is worth having.
    int c = getc_unlocked(file_);
    // c stays an int until this test, so that the byte 0xFF (255) is not mistaken for EOF.
    if (c == EOF) [[unlikely]]
        throw EndOfData{};
    return static_cast<uint32_t>(c);
}

void ByteStreamInStdio::read_bytes(uint8_t* bytes, uint32_t num_bytes) {
    if (num_bytes == 0) return;
    if (std::fread(bytes, 1, num_bytes, file_) != num_bytes) [[unlikely]]
        throw EndOfData{};
}

void ByteStreamInStdio::read_u16_le(void* dest) { read_bytes(static_cast<uint8_t*>(dest), 2); }
void ByteStreamInStdio::read_u32_le(void* dest) { read_bytes(static_cast<uint8_t*>(dest), 4); }
void ByteStreamInStdio::read_u64_le(void* dest) { read_bytes(static_cast<uint8_t*>(dest), 8); }

// num_bytes may be at most 8, the size of swap_buffer_. File bytes 12 34 reach dest as 34 12, and
// dest stays untouched if the read throws.
void ByteStreamInStdio::read_reversed(void* dest, uint32_t num_bytes) {
    read_bytes(swap_buffer_, num_bytes);
    auto* out = static_cast<uint8_t*>(dest);
    for (uint32_t i = 0; i < num_bytes; ++i) out[i] = swap_buffer_[num_bytes - 1 - i];
}

void ByteStreamInStdio::read_u16_be(void* dest) { read_reversed(dest, 2); }
void ByteStreamInStdio::read_u32_be(void* dest) { read_reversed(dest, 4); }
void ByteStreamInStdio::read_u64_be(void* dest) { read_reversed(dest, 8); }

bool ByteStreamInStdio::can_seek() const { return file_ != stdin; }

int64_t ByteStreamInStdio::position() const { return static_cast<int64_t>(ftello(file_)); }

bool ByteStreamInStdio::seek_to(int64_t position) {
    if (this->position() == position) return true;
    return fseeko(file_, static_cast<off_t>(position), SEEK_SET) == 0;
}

// distance counts backwards: 100 lands 100 bytes before the end.
bool ByteStreamInStdio::seek_from_end(int64_t distance) {
    return fseeko(file_, static_cast<off_t>(-distance), SEEK_END) == 0;
}

}  // namespace tavrine
