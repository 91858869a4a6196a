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
class UnseekableStream final : public ByteStreamInMemory {
public:
    using ByteStreamInMemory::ByteStreamInMemory;
    bool can_seek() const override { return false; }
    bool seek_to(int64_t) override { return false; }
    bool seek_from_end(int64_t) override { return false; }
    std::unique_ptr<ByteStreamIn> duplicate(size_t) const override { return nullptr; }
};

}  // namespace tavrine
