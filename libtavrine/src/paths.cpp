#include "tavrine/paths.h"

#include "engine_path.h"
#include "platform/file_stream.h"

namespace tavrine {

std::filesystem::path path_from_name(std::string_view name) { return public_path(name); }

std::string name_from_path(const std::filesystem::path& path) { return engine_path(path); }

std::FILE* open_file(const std::filesystem::path& path, const char* mode) { return platform::open_file(path, mode); }

}  // namespace tavrine
