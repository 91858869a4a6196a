#include "platform/file_stream.h"

namespace tavrine::platform {

std::FILE* open_file(const std::filesystem::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }

}  // namespace tavrine::platform
