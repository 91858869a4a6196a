/*
 * Converts paths to and from UTF-8 by handing them to the platform layer.
 */
#include "engine_path.h"

#include "platform/text_encoding.h"

namespace tavrine {

std::string engine_path(const std::filesystem::path& path) { return platform::utf8_from_path(path); }

std::filesystem::path public_path(std::string_view path) { return platform::path_from_utf8(path); }

}  // namespace tavrine
