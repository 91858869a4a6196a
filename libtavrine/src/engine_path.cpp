#include "engine_path.h"

namespace tavrine {

#if defined(_WIN32)
std::string engine_path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path public_path(std::string_view path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}
#else
std::string engine_path(const std::filesystem::path& path) { return path.native(); }

std::filesystem::path public_path(std::string_view path) { return std::filesystem::path(std::string(path)); }
#endif

}  // namespace tavrine
