#pragma once

#include <cstdint>
#include <span>

#include "las/byte_stream_in.h"

namespace tavrine {

// A seekable stream over bytes the caller keeps alive; used to feed files that
// are already in memory (tests, fuzzing) through the same parsing code. The
// window is the whole span, so it never refills.
class ByteStreamInMemory : public ByteStreamIn {
public:
    explicit ByteStreamInMemory(std::span<const uint8_t> bytes) : bytes_(bytes) {
        next_ = bytes_.data();
        end_ = bytes_.data() + bytes_.size();
    }

    bool can_seek() const override { return true; }
    int64_t position() const override { return static_cast<int64_t>(next_ - bytes_.data()); }
    bool seek_to(int64_t position) override;
    bool seek_from_end(int64_t distance = 0) override;
    // Over the same bytes, which the caller keeps alive for the duplicate too.
    std::unique_ptr<ByteStreamIn> duplicate(size_t block_size) const override;

protected:
    bool refill() override { return false; }

private:
    std::span<const uint8_t> bytes_;
};

}  // namespace tavrine
