// Opens a file from arbitrary bytes and reads every point it announces.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "fuzz/fuzz_limits.h"
#include "las/byte_stream_in_memory.h"
#include "lasread/las_file_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tavrine::LasFileReader reader;
    if (!reader.open(std::make_unique<tavrine::ByteStreamInMemory>(std::span(data, size)))) return 0;
    for (int64_t n = 0; n < tavrine::fuzz::kMaxPoints && reader.read_point(); ++n) {
    }
    // Seeking back re-enters the chunk bookkeeping the reads just built.
    if (reader.point_count > 0 && reader.seek(reader.point_count / 2)) reader.read_point();
    reader.close();
    return 0;
}
