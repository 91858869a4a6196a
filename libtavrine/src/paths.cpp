/*
 * Gives callers of the library the engine's own handling of names, paths, files and folders, by
 * passing each call on to the layer that does the work.
 */
#include "tavrine/paths.h"

#include "engine_path.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/name_rules.h"

namespace tavrine {

std::filesystem::path path_from_name(std::string_view name) { return public_path(name); }

std::string name_from_path(const std::filesystem::path& path) { return engine_path(path); }

std::string name_refusal(std::string_view name) { return platform::name_refusal(name); }

std::FILE* open_file(const std::filesystem::path& path, const char* mode) { return platform::open_file(path, mode); }

std::error_code make_folders(const std::filesystem::path& folder) {
    // Zero means success and becomes an empty error_code, which tests false; other numbers are
    // read as errno values.
    const int error = platform::make_folders(folder);
    return error == 0 ? std::error_code() : std::error_code(error, std::generic_category());
}

}  // namespace tavrine
