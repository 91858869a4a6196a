/*
 * Passes each call straight to C stdio, which leaves errno for the caller.
 */
#include "platform/file_stream.h"

namespace tavrine::platform {

std::FILE* open_file(const std::filesystem::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }

size_t write_to_stream(std::FILE* stream, const void* data, size_t size) { return std::fwrite(data, 1, size, stream); }

// fflush can succeed after an earlier write lost its bytes; the stream's error flag still
// remembers that.
bool flush_stream(std::FILE* stream) { return std::fflush(stream) == 0 && !std::ferror(stream); }

int64_t stream_position(std::FILE* stream) { return ftello(stream); }

}  // namespace tavrine::platform
