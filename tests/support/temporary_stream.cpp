/*
 * Makes binary scratch streams that vanish on close, from the C library's tmpfile() or, under
 * _WIN32, by trying random names in the temporary folder. The filling function builds on the
 * making one and passes its null result on.
 */
#include "tests/support/temporary_stream.h"

#include <filesystem>
#include <random>
#include <string>

namespace tavrine::test {

#ifdef _WIN32

// "D": removed when closed; "x": made new, never an existing file.
std::FILE* temporary_stream() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) return nullptr;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path name = folder / ("tavrine_stream_" + std::to_string(random()));
        if (std::FILE* stream = _wfopen(name.c_str(), L"w+bxD")) return stream;
    }
    return nullptr;
}

#else

std::FILE* temporary_stream() { return std::tmpfile(); }

#endif

std::FILE* temporary_stream_holding(std::string_view bytes) {
    std::FILE* stream = temporary_stream();
    if (stream == nullptr) return nullptr;
    // A short write or a failed flush closes the stream here, so the caller gets either all the
    // bytes or null.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size() || std::fflush(stream) != 0) {
        std::fclose(stream);
        return nullptr;
    }
    // Without this a reader would start behind the bytes just written.
    std::rewind(stream);
    return stream;
}

}  // namespace tavrine::test
