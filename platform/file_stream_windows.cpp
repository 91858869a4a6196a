#include "platform/file_stream.h"

#include <cerrno>
#include <string>

#include "platform/broken_pipe.h"
#include "platform/long_path.h"

namespace tavrine::platform {

namespace {

// The check reads the system's last error, so it runs before anything else
// can replace it; errno is given back for the caller's report.
void after_failure(std::FILE* stream) noexcept {
    const int error = errno;
    after_write_failure(stream, error != 0 ? error : EIO);
    errno = error;
}

}  // namespace

std::FILE* open_file(const std::filesystem::path& path, const char* mode) {
    const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));  // ASCII letters only
    return _wfopen(system_path(path.native()).c_str(), wide_mode.c_str());
}

size_t write_to_stream(std::FILE* stream, const void* data, size_t size) {
    const size_t written = std::fwrite(data, 1, size, stream);
    if (written != size) after_failure(stream);
    return written;
}

bool flush_stream(std::FILE* stream) {
    const bool flushed = std::fflush(stream) == 0 && !std::ferror(stream);
    if (!flushed) after_failure(stream);
    return flushed;
}

int64_t stream_position(std::FILE* stream) { return _ftelli64(stream); }

}  // namespace tavrine::platform
