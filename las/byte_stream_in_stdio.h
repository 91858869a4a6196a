#pragma once

#include <cstdio>

#include "las/byte_stream_in.h"

namespace tavrine {

// Reads from an already opened, buffered file handle that it does not own:
// destroying the stream never closes the file.
class ByteStreamInStdio final : public ByteStreamIn {
public:
    explicit ByteStreamInStdio(std::FILE* file) : file_(file) {}

    uint32_t read_byte() override;
    void read_bytes(uint8_t* bytes, uint32_t num_bytes) override;
    void read_u16_le(void* dest) override;
    void read_u32_le(void* dest) override;
    void read_u64_le(void* dest) override;
    void read_u16_be(void* dest) override;
    void read_u32_be(void* dest) override;
    void read_u64_be(void* dest) override;
    // False on standard input, whatever it is redirected from.
    bool can_seek() const override;
    int64_t position() const override;
    bool seek_to(int64_t position) override;
    bool seek_from_end(int64_t distance = 0) override;

private:
    void read_reversed(void* dest, uint32_t num_bytes);

    std::FILE* file_;
    uint8_t swap_buffer_[8] = {};
};

}  // namespace tavrine
