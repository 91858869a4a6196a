#pragma once

#include <cstdint>
#include <span>

#include "las/byte_stream_in.h"

namespace tavrine {

// A seekable stream over bytes the caller keeps alive; used to feed files that
// are already in memory (tests, fuzzing) through the same parsing code.
class ByteStreamInMemory final : public ByteStreamIn {
public:
    explicit ByteStreamInMemory(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    uint32_t read_byte() override;
    void read_bytes(uint8_t* bytes, uint32_t num_bytes) override;
    void read_u16_le(void* dest) override;
    void read_u32_le(void* dest) override;
    void read_u64_le(void* dest) override;
    void read_u16_be(void* dest) override;
    void read_u32_be(void* dest) override;
    void read_u64_be(void* dest) override;
    bool can_seek() const override { return true; }
    int64_t position() const override { return static_cast<int64_t>(position_); }
    bool seek_to(int64_t position) override;
    bool seek_from_end(int64_t distance = 0) override;

private:
    void read_reversed(void* dest, uint32_t num_bytes);

    std::span<const uint8_t> bytes_;
    size_t position_ = 0;  // <= bytes_.size()
};

}  // namespace tavrine
