#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tavrine {

// The engine names files by the bytes the system uses (UTF-8 on Windows);
// the public interface by std::filesystem::path. These two are the only
// crossings between them.
std::string engine_path(const std::filesystem::path& path);
std::filesystem::path public_path(std::string_view path);

}  // namespace tavrine
