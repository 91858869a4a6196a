#pragma once

#include <memory>
#include <span>
#include <string>

#include "las/byte_stream_in_memory.h"
#include "lasread/las_file_reader.h"
#include "tests/support/stderr_capture.h"

namespace tavrine {

// What an open printed and whether it succeeded.
struct OpenOutcome {
    bool opened;
    std::string messages;
};

// Opens bytes the caller keeps alive, capturing standard error.
inline OpenOutcome open_in_memory(LasFileReader& reader, std::span<const uint8_t> bytes) {
    StderrCapture err;
    const bool opened = reader.open(std::make_unique<ByteStreamInMemory>(bytes));
    return {opened, err.take()};
}

// A stream over memory that cannot seek, like standard input.
class UnseekableStream final : public ByteStreamIn {
public:
    explicit UnseekableStream(std::span<const uint8_t> bytes) : inner_(bytes) {}
    uint32_t read_byte() override { return inner_.read_byte(); }
    void read_bytes(uint8_t* bytes, uint32_t n) override { inner_.read_bytes(bytes, n); }
    void read_u16_le(void* d) override { inner_.read_u16_le(d); }
    void read_u32_le(void* d) override { inner_.read_u32_le(d); }
    void read_u64_le(void* d) override { inner_.read_u64_le(d); }
    void read_u16_be(void* d) override { inner_.read_u16_be(d); }
    void read_u32_be(void* d) override { inner_.read_u32_be(d); }
    void read_u64_be(void* d) override { inner_.read_u64_be(d); }
    bool can_seek() const override { return false; }
    int64_t position() const override { return inner_.position(); }
    bool seek_to(int64_t) override { return false; }
    bool seek_from_end(int64_t) override { return false; }

private:
    ByteStreamInMemory inner_;
};

}  // namespace tavrine
